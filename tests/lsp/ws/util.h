/* Doubles its argument; the inner parentheses make TWICE(1 + 2) give 6, not 5. */
#define TWICE(x) ((x) * 2)
