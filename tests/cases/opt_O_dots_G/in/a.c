/* Yields a single root function with no callees. */
int main(void){}
