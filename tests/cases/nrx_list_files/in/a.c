/* Calls skipme from the same source, then sub and sub2 from b.c. */
int skipme(void)
{
}
int main(void)
{
	skipme();
	sub();
	sub2();
}
