/* Shares counter between helper, which increments it, and tool_main, which returns it afterwards. */
int counter;

int helper(int n)
{
    counter++;
    return n;
}

int tool_main(void)
{
    helper(1);
    noted();
    scratch();
    return counter;
}
