/* Defines hidden with an empty body, so it calls nothing. */
int hidden(void)
{
}
