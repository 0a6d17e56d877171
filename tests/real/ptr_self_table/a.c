/* Sets up two tracer tables and drives them through their members. test_tracer calls back into the
   table it is given, so start runs init twice for fn_tracer. */
static int fn_init(int n) { return n; }
static void fn_reset(int n) { }
static int irq_init(int n) { return n; }
static void irq_reset(int n) { }
int test_tracer(struct tracer *t, int n) { t->init(n); t->reset(n); return 0; }
static struct tracer fn_tracer = { .init = fn_init, .reset = fn_reset, .selftest = test_tracer };
static struct tracer irq_tracer = { .init = irq_init, .reset = irq_reset };
/* t needs a selftest: fn_tracer has one, while that of irq_tracer is null. */
void start(struct tracer *t, int n) { t->init(n); t->selftest(t, n); }
