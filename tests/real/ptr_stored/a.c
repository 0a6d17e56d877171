/* Stores functions in struct members and arrays, then calls them from there. An event must have
   its callback set, by event_set, setup or a direct assignment, before event_fire calls it. */
typedef int (*handler)(int code);
struct event { void (*cb)(int t); int when; };
struct command { const char *name; handler proc; int arity; };
static void on_tick(int t) { }
static void on_tock(int t) { }
static int cmd_get(int c) { return c; }
static int cmd_set(int c) { return c; }
static int cmd_ping(int c) { return c; }
void event_set(struct event *ev, void (*cb)(int t)) { ev->cb = cb; }
void setup(struct event *ev) { ev->cb = on_tick; }
void event_fire(struct event *ev) { ev->cb(ev->when); }
void setup_local(void)
{
    struct event e;
    e.cb = &on_tock;
    event_fire(&e);
}
static handler commands[] = { cmd_get, cmd_set };
static struct command table[] = {
    {"get", cmd_get, 2},
    {"ping", cmd_ping, 1},
};
int run(int i) { return commands[i](i); }
int call(struct command *c) { return c->proc(c->arity); }
/* The sum is 2: run(0) calls cmd_get(0), and call(table) passes the first entry's arity to
   cmd_get, giving 2. */
int main(void) { setup_local(); return run(0) + call(table); }
