/* Direct and forwarding reads share this table type, so read_any handles both alike. */
struct file_ops { int (*read)(int n); };
