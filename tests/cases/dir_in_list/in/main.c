/* Exits with the value of helper(1), which in turn calls deep. */
int main(void)
{
	return helper(1);
}
