/* Uses helper in several ways: called directly, stored in table, compared with 0 and passed to
   keep. main returns 1 + 5 + 0 = 6. */
int helper(int x) { return x; }
int (*table[])(int) = { helper };
int caller(void)
{
    return helper(2) + helper(3);
}
/* A function's address is never null, so the comparison gives 0 and helper(0) returns 0. */
int both(void) { return helper(helper == 0); }
int keep(int (*f)(int)) { return f(1); }
int main(void) { return keep(helper) + caller() + both(); }
