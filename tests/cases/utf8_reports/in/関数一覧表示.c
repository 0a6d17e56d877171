/* 一覧を表示する字*/
int main(void)
{
	show("一覧字");
	/* helper runs a second time here, since show has already called it. */
	helper();
}
