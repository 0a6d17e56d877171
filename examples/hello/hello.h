/* Shares the greeting format, which takes one string, and the declarations. */
#define GREETING "hello, %s\n"

extern int verbose;

void greet(const char *who);
void report(void);
int count_words(const char *s);
