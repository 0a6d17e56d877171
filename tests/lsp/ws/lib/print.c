/*
 * Writes one int to standard output in decimal, ending the line.
 */
#include <stdio.h>

void print_it(int v)
{
    printf("%d\n", v);
}
