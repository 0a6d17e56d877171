/* main program */








int main(void)
{
    sub();
    sub();
    return 0;
}
