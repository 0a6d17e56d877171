/* Returns 2: count goes back to 0 after the first bump, so the second raises it to 1 and doubles
   it. */
int main(void)
{
    bump(); count = 0;
    return bump();
}
