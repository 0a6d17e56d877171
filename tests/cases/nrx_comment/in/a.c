/* Calls show ahead of its definition, and ghost with no declaration at all. */
int main(void)
{
	ghost();
	show();
}
int show(void)
{
}
