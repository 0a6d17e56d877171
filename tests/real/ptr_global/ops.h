/* Two distinct types share the member name flush, so the type of the pointer tells which kind of
   table a call uses. */
struct io_ops { void (*flush)(void); };
struct file_ops { void (*flush)(void); };
extern const struct io_ops *io;
extern const struct file_ops *out;
extern struct io_ops *dev;
