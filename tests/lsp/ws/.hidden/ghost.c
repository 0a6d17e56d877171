/* Has an empty body, so a call returns with no effect. */
void ghost(void)
{
}
