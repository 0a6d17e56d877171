/*
 * Stores 1 + 2 = 3 in total, shows it, then returns 3 + 6 = 9 as the exit status.
 */
#include "util.h"

int total;

int main(void)
{
    total = add(1, 2);
    show(total);
    return add(total, TWICE(3));
}
