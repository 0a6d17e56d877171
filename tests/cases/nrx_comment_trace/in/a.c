/* Returns 1 from main by way of one direct call to helper. */
int helper(void) { return 1; }
int main(void) { return helper(); }
