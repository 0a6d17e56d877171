/* Repeats the declarations of a and b, which C merges as tentative definitions; the a under #if 0
   is not compiled. */
int a;
#if 0
int a;
#endif
int a;
int b;
int b;
#else
