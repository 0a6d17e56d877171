/* Calls sub, defined below main, then helper and Big, defined in q.c. */
int count;
int main(void)
{
	count = 1;
	sub();
	helper();
	Big();
}

int sub(void)
{
}
int helper(void);
