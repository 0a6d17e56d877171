/* Defines main without parameters, calls or local variables. */
int main(void){}
