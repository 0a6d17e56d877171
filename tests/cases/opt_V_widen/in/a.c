/* Opens and closes main on the same line, with no calls between. */
int main(void){}
