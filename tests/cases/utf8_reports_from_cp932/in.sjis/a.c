/* 入口と補助の例 */
int total;

int helper(int n)
{
	total = total + n;	// 合計に足す
	return total;
}

int main(void)
{
	// total starts at zero, so the exit status is 0 + 1 = 1.
	return helper(1);
}
