/* Chains calls from d1 down to d4, which calls nothing. */
int d1(void) { return d2(); }
int d2(void) { return d3(); }
int d3(void) { return d4(); }
int d4(void) { return 0; }
