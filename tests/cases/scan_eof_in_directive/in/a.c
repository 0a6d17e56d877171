/* A plain declaration, then an #include directive as the last line. */
int a;
#include <x.h>
