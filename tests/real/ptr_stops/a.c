/* Runs init, final and clear of a table in that order, where some entries end in a function that
   does not return. Such an entry keeps the later steps from running. */
#define NORETURN __attribute__((noreturn))
/* __LINE__ expands where BUG is used, so bug_at gets the line of that use. */
#define BUG(msg) bug_at(__LINE__, msg)
NORETURN void bug_at(int line, const char *msg);
_Noreturn void fail(void);
void quit(void) NORETURN;
struct algo { void (*init)(int *c); void (*final)(int *c); void (*clear)(int *c); };
static void none_init(int *c) { BUG("no algorithm"); }
static void none_final(int *c) { fail(); }
static void none_clear(int *c) { quit(); }
/* A null c stops here, before the write through it. */
static void sha_init(int *c) { if (!c) fail(); *c = 1; }
static void sha_final(int *c) { fail(); *c = 0; }
static void sha_clear(int *c) { *c = 0; }
const struct algo algos[] = { { none_init, none_final, none_clear }, { sha_init, sha_final, sha_clear } };
void run(const struct algo *a, int *c) { a->init(c); a->final(c); a->clear(c); }
