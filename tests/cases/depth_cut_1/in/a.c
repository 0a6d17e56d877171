/* Builds a call graph where left and right share base, and the loop_a/loop_b cycle leads to d1. */
int main(void) { top(); loop_a(); return 0; }
int top(void) { left(); right(); return 0; }
int left(void) { return base(); }
int right(void) { return base(); }
int base(void) { return 0; }
int loop_a(void) { return loop_b(); }
int loop_b(void) { return loop_a() + d1(); }
