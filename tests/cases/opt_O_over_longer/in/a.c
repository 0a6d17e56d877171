/* Leaves main without statements, so its call list is empty. */
int main(void){}
