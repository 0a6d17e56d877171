/* Returns what leaf returns, calling it with no declaration in scope. */
int extra(void) { return leaf(); }
