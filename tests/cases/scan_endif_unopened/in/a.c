/* a
   b */
  #  if A
#elif B
#else
/* c */ #endif
#endif
int x; \
  y;
#endif
