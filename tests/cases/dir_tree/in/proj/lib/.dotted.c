/* Defines dotted, a function that neither calls nor reads anything. */
int dotted(void)
{
}
