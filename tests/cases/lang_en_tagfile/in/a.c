/* Mixes upper-case, underscore and lower-case names, with calls to both prototyped and undeclared
   functions. */
int Zeta;
int _tmp;
int alpha;
int helper(void);
int later(void);
#define MAX 10
int later(void)
{
}
int main(void)
{
	later(MAX);
	puts(alpha);
	helper();
}
