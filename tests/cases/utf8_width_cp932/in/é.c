/* Does nothing and calls nothing; main calls it before s. */
int e(void) { }
