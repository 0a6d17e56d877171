/* Returns the sum of the variables from bad.c, which both start at 0. */
int main(void)
{
    return a + b;
}
