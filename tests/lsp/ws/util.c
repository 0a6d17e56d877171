/*
 * Adds two ints, and hands a value to print_it for output.
 */
#include "util.h"

int add(int a, int b)
{
    return a + b;
}

void show(int v)
{
    /* 日本 */ print_it(v);
}
