/* Combines direct recursion, fact calling itself, with mutual recursion between ping and pong. */
#define DEPTH 3
int main(void)
{
    fact(DEPTH);
    ping();
}
int fact(int n)
{
    return fact(n - 1);
}
int ping(void)
{
    pong();
}
int pong(void)
{
    ping();
}
