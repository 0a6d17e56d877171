/* Defines functions whose heads are not a plain name and prototype, beside a pointer to function. */
static char *(*hook)(const char *);
/* Parentheses round the name keep a function-like macro of that name from expanding. */
EXPORTED int (lua_gettop) (int L) { return L; }
NORETURN void die(const char *fmt, ...) { }
int old_style(a, b)
    int a;
    int b;
{
    return a + b + lua_gettop(a);
}
inline static int twice(int x) { return x + x; }
