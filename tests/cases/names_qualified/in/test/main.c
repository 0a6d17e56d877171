/* Returns 2 from main: the static helper here is separate from the one in tool/main.c. */
static int helper(void) { return 2; }
int main(void) { return helper(); }
