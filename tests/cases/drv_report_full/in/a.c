/* Gives the scanner one complete function with nothing in its body. */
int main(void){}
