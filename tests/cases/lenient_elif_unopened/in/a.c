/* Declares shown in the open and hidden under #if 0; main adds the two. */
int shown;
#elif X
#if 0
int hidden;
#endif
int main(void)
{
    return shown + hidden;
}
