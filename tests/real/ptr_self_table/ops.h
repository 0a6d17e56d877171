/* selftest is handed the tracer itself, so a test can call the other operations of the same table. */
struct tracer { int (*init)(int n); void (*reset)(int n); int (*selftest)(struct tracer *t, int n); };
