/* Declares no globals or macros, just an empty main. */
int main(void){}
