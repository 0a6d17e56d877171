/* Uses the same few names for functions, globals, members, locals and a label, so scope and
   position decide what each use means. */
struct node { struct node *next; int cleanup; int count; };
int next(int v) { return v; }
int cleanup(void) { return 0; }
int count;
int total;
int helper(int x) { return x; }

int walk(struct node *v, int total)
{
    /* This count and the parameter total hide the globals; the loop below brings n to 0 + 1 + 2 =
       3. */
    int n = 0, count = 1;
    extern int helper2;
    size_t len;
    for (int i = 0; i < 3; i++)
        n += next(i);
    v->next = 0;
    len = (size_t)helper(n);
    /* Labels have a name space of their own, so this jump and the function called after it can
       share a name. */
    if (v->cleanup)
        goto cleanup;
    return n + count + total + len + helper2;
cleanup:
    return cleanup();
}
int helper2;
