/* main calls helper twice; the first result, 1, becomes the second argument. */
int main(void)
{
    int i;
    i = helper(1);
    puts("x");
    helper(i);
}
int helper(int v)
{
    puts("y");
    return v;
}
