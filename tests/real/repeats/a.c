/* f returns 0 and g returns 1, while the g in b.c returns 2, so the value tells which ran. */
int f(void) { return 0; }
int g(void) { return 1; }
