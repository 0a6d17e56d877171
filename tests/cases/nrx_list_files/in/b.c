/* Provides the two empty functions main in a.c calls after skipme. */
int sub(void)
{
}
int sub2(void)
{
}
