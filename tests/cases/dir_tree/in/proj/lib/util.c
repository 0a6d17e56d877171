/* Returns LIMIT, the macro that inc/util.h defines as 10. */
int util(void)
{
	return LIMIT;
}
