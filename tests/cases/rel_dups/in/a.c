/* Declares cnt twice and shares names with b.c: twice is a function in both, val a variable here. */
int sub(void);
int val;
int cnt;
int twice(void)
{
    sub();
}
int main(void)
{
    twice();
    cnt = val;
    vf();
}
int cnt;
int vf(void)
{
}
