/* Forms the smallest call tree: main alone, with no branches. */
int main(void){}
