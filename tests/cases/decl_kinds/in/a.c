/* Sets function pointers, prototypes, a parenthesised name and an old-style definition beside
   plain variables. */
int (*fp)(int);
int f(void);
extern int g(), h();
int (name)(void) { return 0; }
static char buf[MAX];
int x = y;
int old(a, b) int a; { return a; }
int main(int argc, char *argv[])
{
    f(x);
    name(buf, y);
}
