/* Reads clocks through a function pointer, either of a named object or of the one current_clock
   points at. After swap_test, tsc_now returns 3 instead of 1. */
static long tsc_read(struct clock *c) { return 1; }
static long hpet_read(struct clock *c) { return 2; }
static long test_read(struct clock *c) { return 3; }
struct clock tsc = { .read = tsc_read };
struct clock hpet = { hpet_read };
static struct clock test = { .read = test_read };
/* Starts out null, so it must be set before now is called. */
struct clock *current_clock;
long now(void) { return current_clock->read(0); }
long test_now(void) { return test.read(0); }
long hpet_now(void) { return hpet.read(0); }
void swap_test(void) { tsc.read = test_read; }
long tsc_now(void) { return tsc.read(0); }
