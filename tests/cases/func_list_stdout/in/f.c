/* Calls f from g and g from h; f is prototyped before its definition. */
int f(void);
int g(void)
{ f(); }
int f(void)
{ }
int h(void)
{ g(); }
