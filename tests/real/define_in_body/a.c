/* f returns 1: LOCAL_CALL, defined halfway through its body, expands to h(), and g() adds 0. */
int g(void) { return 0; }
int h(void) { return 1; }
int f(void)
{
    g();
#define LOCAL_CALL() h()
    return LOCAL_CALL() + g();
}
