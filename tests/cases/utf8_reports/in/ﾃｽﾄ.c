// ﾃｽﾄ用の関数
int show(const char *s)
{
	// The result is that of helper, 0, whatever s holds.
	return helper();
}
