/*
 * Fills a table with fifteen functions of one signature; many_go calls run on the entry its caller
 * passes. Each function returns its own number, m1 giving 1 and m15 giving 15, so the result tells
 * which entry was used.
 */
#include "../ops.h"
static int m1(void) { return 1; }
static int m2(void) { return 2; }
static int m3(void) { return 3; }
static int m4(void) { return 4; }
static int m5(void) { return 5; }
static int m6(void) { return 6; }
static int m7(void) { return 7; }
static int m8(void) { return 8; }
static int m9(void) { return 9; }
static int m10(void) { return 10; }
static int m11(void) { return 11; }
static int m12(void) { return 12; }
static int m13(void) { return 13; }
static int m14(void) { return 14; }
static int m15(void) { return 15; }
static struct ops many_ops[] = {
    {m1}, {m2}, {m3}, {m4}, {m5}, {m6}, {m7}, {m8},
    {m9}, {m10}, {m11}, {m12}, {m13}, {m14}, {m15},
};
int many_go(struct ops *o) { return o->run(); }
