/* Chains main through f1, f2 and f3 to f4, a tree five levels deep. */
int main(void)
{
    f1();
}
int f1(void)
{
    f2();
}
int f2(void)
{
    f3();
}
int f3(void)
{
    f4();
}
int f4(void)
{
}
