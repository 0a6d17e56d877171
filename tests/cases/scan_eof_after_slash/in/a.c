/* Two complete declarations, then a lone slash as the last token. */
int a;
int b; /
