/* Defines an empty function, independent of the typedef in t.c. */
int a(void)
{
}
