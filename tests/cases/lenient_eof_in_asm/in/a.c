/* Declares a, then turns from C to assembly with #asm. */
int a;
#asm
	mov ax, bx
