/* Contributes just the name main, with no callees to follow. */
int main(void){}
