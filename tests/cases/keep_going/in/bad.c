/* Holds a two-character constant: b arrives where TOK_CharConst needs the closing quote, so
   SRC_Error is raised unless scan.lenient is set. */
int b(void)
{
	c = 'ab';
}
