/* Calls deep with n and returns what TWICE makes of it. */
int helper(int n)
{
	return TWICE(deep(n));
}
