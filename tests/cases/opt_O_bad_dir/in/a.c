/* Contains a bodyless-looking but complete definition of main. */
int main(void){}
