/* The static err functions in a.c and c.c are not visible here, so fb needs another err. */
int fb(void) { return err(2) + hh(); }
