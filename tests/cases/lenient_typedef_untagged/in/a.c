/* Names an untagged struct S and a tagged one Pair, then adds a member of each; as globals both
   start at 0. */
typedef struct { int a; } S;
typedef struct pair { int b; } Pair;
S v;
Pair w;
int main(void)
{
    return v.a + w.b;
}
