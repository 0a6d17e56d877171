/* Calls a and b, whose definitions are in a.c and bad.c. */
int main(void)
{
	a();
	b();
}
