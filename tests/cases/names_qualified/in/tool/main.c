/* Returns 1 + 1 + shared() from main, as both the direct call and tool_only reach this file's
   static helper. */
static int helper(void) { return 1; }
int tool_only(void) { return helper(); }
int main(void) { return helper() + tool_only() + shared(); }
