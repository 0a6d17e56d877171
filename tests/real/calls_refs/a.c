/* Reaches a few small handlers by direct call, through struct and array initialisers, as arguments
   written with or without &, and through a local pointer. */
typedef int (*handler)(int code);
int on_open(int code) { return code; }
int on_close(int code) { return code; }
int on_both(int code) { return on_open(code); }
struct ops { handler open; handler close; };
static struct ops table = { .open = on_open, .close = on_close };
static handler list[] = { on_open, on_both };
void reg(handler h) { }
int main(void)
{
    handler h = on_close;
    reg(on_open);
    reg(&on_both);
    return on_both(1) + h(2);
}
