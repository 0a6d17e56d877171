#if A
int f(void) {
#elif B
int g(void) {
#endif
}
