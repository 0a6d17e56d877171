/* Defines main on one line, its braces enclosing nothing. */
int main(void){}
