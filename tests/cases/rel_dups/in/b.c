/* Defines twice again, with val as a function and vf as a variable, the reverse of a.c. */
int sub(void)
{
    val();
}
int twice(void)
{
}
int val(void)
{
}
int sub(void);
int vf;
