/* One complete declaration, then another whose name is the last token. */
int a;
int b
