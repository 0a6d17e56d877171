/* Keeps its own err, separate from the one in a.c; fc returns 3 through it. */
static int err(int y) { return y; }
int fc(void) { return err(3); }
