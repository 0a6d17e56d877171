/* Uses b and X in main ahead of the lines that define them. */
int main(void)
{
    return a + b + c + X;
}
int b;
#define X 1
