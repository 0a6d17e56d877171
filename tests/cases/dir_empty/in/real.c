/* An empty main: reaching its closing brace gives exit status 0. */
int main(void)
{
}
