/* Consists of one function definition with neither calls nor variables. */
int main(void){}
