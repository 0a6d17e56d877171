/* Holds a single definition of main, so scanning it twice would repeat that name. */
int main(void){}
