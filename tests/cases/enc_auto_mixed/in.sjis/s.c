/* Puts a kanji whose code page 932 form ends in 0x5C, a backslash, right before the closing quote. */
char *msg = "予";
int helper() { return 0; }
