/* Keeps to one short function name and an empty body. */
int main(void){}
