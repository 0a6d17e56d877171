/* Keeps the call graph to a single node, main. */
int main(void)
{
}
