/* Declares dev as a pointer to a non-const table, so flush can be replaced through it. */
extern struct file_ops *dev;
