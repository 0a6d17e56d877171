/*
 * Offers a table holding core_run, and two functions that call run on whatever table they are
 * passed.
 */
#include "../ops.h"
static int core_run(void) { return 0; }
struct ops core_ops = { .run = core_run };
int dispatch(struct ops *o) { return o->run(); }
int helper(struct ops *o) { return o->run(); }
