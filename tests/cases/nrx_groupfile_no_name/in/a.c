/* Defines a lone main that neither calls nor reads anything. */
int main(void)
{
}
