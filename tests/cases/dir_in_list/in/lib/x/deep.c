/* Returns n unchanged, so TWICE alone decides how helper's result differs. */
int deep(int n)
{
	return n;
}
