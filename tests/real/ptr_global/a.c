/* Puts two flush functions into tables of different types and calls flush through io. */
static void io_flush(void) { }
static void file_flush(void) { }
static const struct io_ops serial = { .flush = io_flush };
const struct file_ops nfs = { .flush = file_flush };
void stop(void) { io->flush(); }
void drain(void)
{
    /* From here to the end of the body, io is this local variable and not the io that stop uses. */
    handle_t io;
    io.flush();
}
