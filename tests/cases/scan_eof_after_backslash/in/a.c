/* A declaration, then a lone backslash that is the last token. */
int a;
\
