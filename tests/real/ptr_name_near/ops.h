/* The two types look alike, but a pointer to one needs a cast to serve as the other. */
struct fs_ops { void (*close)(int n); };
struct tracer { void (*close)(int n); };
