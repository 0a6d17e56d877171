/* Calls nothing and returns 0; both main and show end here. */
int helper(void)
{
	return 0;
}
