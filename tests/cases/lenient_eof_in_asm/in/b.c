/* Passes through one nop in assembly, then returns the a that a.c defines. */
int main(void)
{
#asm
	nop
#endasm
    return a;
}
