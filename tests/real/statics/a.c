/* err is private to this source; fa returns err(1) + hh(), which is 1. */
static int err(int x) { return x; }
int fa(void) { return err(1) + hh(); }
