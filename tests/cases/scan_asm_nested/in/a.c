#asm
  { "unclosed /*
#endasm
int v;
#asm
line
#asm
#endasm
