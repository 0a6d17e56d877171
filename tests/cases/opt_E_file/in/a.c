/* Provides one definition and no references to other names. */
int main(void){}
