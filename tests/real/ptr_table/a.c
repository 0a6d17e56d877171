/* Sends file operations through the table a file points at, with disk and net versions, and timer
   operations through a table of another type. The open members of the two types take different
   arguments. */
struct file;
struct file_ops {
    int (*open)(struct file *f);
    int (*read)(struct file *f, int n);
    void (*release)(struct file *f);
};
typedef struct file_ops file_ops_t;
struct file { const struct file_ops *ops; int fd; };
struct timer_ops { int (*open)(int t); };
static int disk_open(struct file *f) { return f->fd; }
static int disk_read(struct file *f, int n) { return n; }
static int net_open(struct file *f) { return 0; }
static int net_read(struct file *f, int n) { return n; }
static void net_release(struct file *f) { }
static int timer_open(int t) { return t; }
/* release is not named and is therefore null, so this table cannot be passed to file_close. */
static const struct file_ops disk_ops = {
    .open = disk_open,
    .read = disk_read,
};
/* Without member names, the order here must follow that of struct file_ops. */
static const struct file_ops net_ops = { net_open, net_read, net_release };
static struct timer_ops timers = { .open = timer_open };
struct timer_ops *get_timer(void) { return &timers; }
int file_read(struct file *f, int n) { return f->ops->read(f, n); }
int file_open(struct file *f)
{
    /* Runs whatever table f has; the result returned is that of the table's own open. */
    disk_open(f);
    return (*f->ops->open)(f);
}
void file_close(struct file *f, const file_ops_t *o) { o->release(f); }
int timer_start(int t) { return get_timer()->open(t); }
int main(void) { return file_open(0) + file_read(0, 1) + timer_start(2); }
