/* A small program for trying nrxt: main calls functions in two files. */
#include <stdio.h>
#include "hello.h"

int verbose = 0;

int main(int argc, char *argv[])
{
    if (argc > 1)
        verbose = 1;
    greet("world");
    greet(count_words(argv[0]) > 1 ? "again" : "once");
    report();
    return 0;
}
