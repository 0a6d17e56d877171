/* Puts trace_close into nop_tracer; trace_end closes through the server's ops with 3, then again
   with 2 by way of fs_put. */
static void trace_close(int n) { }
struct tracer nop_tracer = { .close = trace_close };
void trace_end(struct server *s) { s->ops->close(3); fs_put(s); }
