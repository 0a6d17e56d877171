FOO(don't)
int y(void)
{
}
