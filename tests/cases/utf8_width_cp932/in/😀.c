/* Does nothing and calls nothing; main calls it after e. */
int s(void) { }
