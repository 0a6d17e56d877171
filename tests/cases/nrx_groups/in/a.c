/* Reaches util by two routes: directly from main and through helper. */
int main(void)
{
	helper();
	util();
}
int helper(void)
{
	util();
}
int util(void)
{
}
