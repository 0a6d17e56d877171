/* Defines main with an empty body, so it makes no calls. */
int main(void){}
