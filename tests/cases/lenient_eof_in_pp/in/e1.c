/*
 * Declares a when A is defined; otherwise the group contributes nothing.
 */
#ifdef A
int a;
#endif
