/*
 * Passes its own table to helper, whose call of run then reaches fat_run, so fat_go returns 1.
 */
#include "../ops.h"
int helper(struct ops *o);
static int fat_run(void) { return 1; }
static struct ops fat_ops = { .run = fat_run };
int fat_go(void) { return helper(&fat_ops); }
