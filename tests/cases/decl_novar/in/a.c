/* Places a global, a prototype and an old-style definition together; main passes x to old. */
int x;
int f(void);
int old(a) int a; { return x; }
int main() { old(x); }
