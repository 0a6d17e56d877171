/* Writes base, defined in base.c, without an extern declaration. */
int main(void)
{
	base = 1;
}
