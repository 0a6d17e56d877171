/* Declares util for its callers and defines LIMIT, which util returns. */
int util(void);
#define LIMIT 10
