/* Holds a main without statements, whose end counts as return 0. */
int main(void)
{
}
