/*
 * Prints greetings and keeps a running count of them for report.
 */
#include <stdio.h>
#include "hello.h"

static int greeted;

void greet(const char *who)
{
    if (verbose)
        printf("greeting %s\n", who);
    printf(GREETING, who);
    greeted++;
}

void report(void)
{
    printf("%d greetings\n", greeted);
}
