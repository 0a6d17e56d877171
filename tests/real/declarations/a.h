/* Declares functions through macros that stand for storage class, attributes or parameter list. */
#define API extern
#define NORETURN __attribute__((noreturn))
#define PRINTF(a, b) __attribute__((format(printf, a, b)))
/* The doubled parentheses make the whole parameter list one argument, so its comma does not split
   it. */
#define OF(args) args
#ifdef __cplusplus
extern "C" {
#endif
API int lua_gettop(int L);
void die(const char *fmt, ...) PRINTF(1, 2);
int old_style OF((int a, int b));
#ifdef __cplusplus
}
#endif
