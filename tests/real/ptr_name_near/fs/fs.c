/* Offers fs_close in a table and closes through a server's ops, passing 1 from fs_drop and 2 from
   fs_put. */
static void fs_close(int n) { }
const struct fs_ops fs_table = { .close = fs_close };
void fs_drop(struct server *s) { s->ops->close(1); }
void fs_put(struct server *s) { s->ops->close(2); }
