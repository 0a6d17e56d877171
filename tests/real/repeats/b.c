/* Defines g with external linkage, as a.c does, so a program can link only one of the two. */
int g(void) { return 2; }
