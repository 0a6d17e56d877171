/* Supplies a source in a subfolder whose main has no statements. */
int main(void){}
