/* Defines one empty function, unconnected to the calls in f.c. */
int k(void)
{
}
