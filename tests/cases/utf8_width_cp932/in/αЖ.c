/* Calls e, then s, each an empty function in its own file. */
int main(void) { e(); s(); }
