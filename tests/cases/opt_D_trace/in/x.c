/* Defines one global and no function, so nothing is called. */
int x;
