/* Yields the constant 2, reading no input and changing no state. */
int left_out(void) { return 2; }
