/* Interleaves macros with typedefs, tags and globals; main then adds up several of those names. */
#define MAX 10
#define const
#define
int skipped;
typedef struct tag { int a; } T;
typedef int (*cmp)(const void *p, const void *q);
struct s{ int m; };
struct u { int n; };
/* The INNER directive falls between the type and Num, so the typedef continues after it. */
typedef int
#define INNER 1
    Num;
T v;
enum color { RED, GREEN };
int p;
int main(void)
{
    return MAX + p + n + RED;
}
