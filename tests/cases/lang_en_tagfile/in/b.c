/* Copies _tmp into Zeta, both globals defined in a.c. */
int helper(void)
{
	Zeta = _tmp;
}
