/* Chains calls from main down to t, with b reaching t both directly and through a. */
int t(void) { return 0; }
int a(void) { return t(); }
int b(void) { return a() + t(); }
int c(void) { return b(); }
int main(void) { return c() + b(); }
