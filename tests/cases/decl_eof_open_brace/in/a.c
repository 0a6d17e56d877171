int main()
{
    if (a) {
    }
