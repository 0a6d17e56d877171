/* Reaches disk_read by two routes: directly from main, and through the read pointer in disk_ops
   that file_read follows. main returns 1 + 0 = 1. */
struct ops { int (*read)(int n); };
static int disk_read(int n) { return n; }
static const struct ops disk_ops = { .read = disk_read };
int file_read(const struct ops *o, int n) { return o->read(n); }
int main(void) { return file_read(&disk_ops, 1) + disk_read(0); }
