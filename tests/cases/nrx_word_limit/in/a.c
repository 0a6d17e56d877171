/* Refers to all its other names from main: two calls and one assignment to w092. */
int w092;
int Last1(void)
{
}
int Over(void)
{
}
int main(void)
{
	Last1();
	Over();
	w092 = 0;
}
