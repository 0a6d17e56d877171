/* Declares a and f with their names in parentheses, which leaves their types as they would be
   without them. */
int (a);
static int *p = NULL;
void (f)(int);
static int n = COUNT;
int main(void)
{
    f(a);
    return *p + n;
}
