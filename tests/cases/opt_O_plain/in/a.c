/* Presents one function whose tree stops at its own name. */
int main(void){}
