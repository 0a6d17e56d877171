/* Two plain declarations around an #asm block that holds no lines. */
int a;
#asm
#endasm
int b;
