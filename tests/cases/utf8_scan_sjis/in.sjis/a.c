/* 挨拶を表示する字*/
#include <stdio.h>

static const char *greeting = "今日は、世界字";
int count;

int show(const char *text)
{
	count++;	// 数えた字
	return puts(text);
}

int main(void)
{
	show(greeting);
	show("文字");
	// show ran twice and count started at zero, so this is 2.
	return count;
}
