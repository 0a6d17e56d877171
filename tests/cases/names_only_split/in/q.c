/* Supplies helper and Big for main in p.c, plus the global spare. */
int helper(void)
{
}
int Big(void)
{
}
int spare;
