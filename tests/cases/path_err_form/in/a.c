/* Reads v by several routes below main: inside leaf, through the macro M, and directly in mid4.
   loop calls itself as well as three of the mid functions. */
int v;
#define M(x) ((x) + v)

int leaf(void)
{
    return v;
}

int mid1(void)
{
    return leaf();
}

int mid2(void)
{
    return M(1);
}

int mid3(void)
{
    /* Expands to ((leaf()) + v), so mid3 reads v itself as well as through leaf. */
    return M(leaf());
}

int mid4(void)
{
    return leaf() + v;
}

int main(void)
{
    mid1();
    mid2();
    mid3();
    mid4();
    return loop();
}

int loop(void)
{
    return loop() + mid1() + mid3() + mid4();
}
