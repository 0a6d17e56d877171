/* Builds calls and names with # and ##, so the calls run makes to fail, log_line and next appear
   only after expansion. */
#define CHECK(x, msg) do { if (!(x)) fail(#msg); } while (0)
#define CHECK2(x) CHECK(x, msg)
#define PASTE(a, b) a ## b
#define MK(x) log_ ## x
#define LOG(fmt, ...) log_line(fmt, __VA_ARGS__)
#define FIELD(p) ((p)->next)

int next(int v) { return v; }
void fail(const char *m) { }
void log_line(const char *f, int v) { }
void log_(void) { }
int msg;

int run(int v)
{
    /* #msg takes the argument's spelling, so fail gets the text "msg" and the variable msg is not
       read. */
    CHECK(v, msg);
    LOG("%d", v);
    /* ne and xt join into next, so this calls next(v). */
    return PASTE(ne, xt)(v);
}
