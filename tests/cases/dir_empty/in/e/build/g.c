/* Defines a main with an empty body, so it returns 0. */
int main(void)
{
}
