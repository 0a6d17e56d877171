/* Returns helper(); the helpers in the two main.c files are static and so private to those files. */
int shared(void) { return helper(); }
