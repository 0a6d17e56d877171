/* main reaches h three ways: directly, through f and through g. */
int main(void)
{
    f();
    g();
    h();
}
int f(void)
{
    h();
}
int g(void)
{
    h();
}
int h(void)
{
}
