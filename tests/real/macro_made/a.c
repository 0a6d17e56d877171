/* Makes whole functions, pointers and names by pasting tokens, so most of the symbols defined here
   are not spelled out where the macros are used. */
#define SYSCALL_DEFINE2(name, ...) SYSCALL_DEFINEx(2, _##name, __VA_ARGS__)
#define SYSCALL_DEFINEx(x, sname, ...) \
	long sys##sname(long a, long b) { return do_sys##sname(a, b); } \
	static long do_sys##sname(long a, long b)
#define DEFINE_SLAB(n, t) \
	static t *n##_peek(int i) { return 0; } \
	static t *n##_at(int i) { return n##_peek(i); }
#define module_init(f) static int (*initcall_##f)(void) = f;
#define wrapped(x) (wrapped_impl(x), 0)

/* Expands to sys_read, which forwards to do_sys_read; the braces below become the body of
   do_sys_read. */
SYSCALL_DEFINE2(read, int, fd, int, count)
{
	return ksys_read(fd, count);
}
/* Gives depth_peek and depth_at, the second calling the first. */
DEFINE_SLAB(depth, int);
static int setup(void) { return 0; }
module_init(setup)
long ksys_read(int fd, int count) { return wrapped(fd); }
int wrapped(int x) { return x; }
