/* Reads directly or by forwarding: wrap_read passes n on to the table in lower. lower must be set
   first, and not to wrap_ops, or the call would recurse without end. */
static int disk_read(int n) { return n; }
static int wrap_read(int n);
const struct file_ops disk_ops = { .read = disk_read };
const struct file_ops wrap_ops = { .read = wrap_read };
const struct file_ops *lower;
static int wrap_read(int n) { return lower->read(n); }
int read_any(const struct file_ops *f) { return f->read(1); }
