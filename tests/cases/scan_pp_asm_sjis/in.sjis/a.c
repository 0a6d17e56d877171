/* 見出し: 表 */
char *s = "表";  // 表
char c = '表';
#if X
  #  ifndef Y
#endif
#elif Z
#endif
#asm
#endasm
  { "x' /*
#endasm
/* two
   lines */ int t = \
  u;
#ifdef A
int main(int n)
{
#else
int main(void)
{
#endif
    s = "a\"b{";
    t = u * c;
}
}
