#ifdef USE_A
static int log_a(int level)
{
#elif defined(USE_B)
static int log_b(int level, char *fmt)
{
#else
#error no logger
#endif
    helper(level);
    return 0;
}

int helper(int n)
{
    return n;
}

int main(void)
{
#if X
    log_a(1);
#else
    log_b(2, "x");
#endif
    helper(3);
    return 0;
}
