/*
 * Counts words separated by white space.
 */
#include <ctype.h>
#include "hello.h"

/* Without the cast, a negative char would be undefined for isspace. */
#define IS_GAP(c) (isspace((unsigned char)(c)))

int count_words(const char *s)
{
    int n = 0, in_word = 0;

    for (; *s; s++) {
        if (IS_GAP(*s))
            in_word = 0;
        else if (!in_word) {
            in_word = 1;
            n++;
        }
    }
    return n;
}
