/* Calls util, drops its result and returns 0 at the end. */
int main(void)
{
	util();
}
