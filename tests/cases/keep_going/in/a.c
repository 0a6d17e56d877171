/* Defines the empty function that main in m.c calls first. */
int a(void)
{
}
