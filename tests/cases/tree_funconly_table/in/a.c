/* main zeroes count and calls f, which raises it; g is named only in the initializer of tbl. */
int count;
int main(void)
{
    count = 0;
    tbl[1]();
    f();
}
void *tbl[] = { f, g };
int f(void)
{
    count++;
}
int g(void)
{
}
