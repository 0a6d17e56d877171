/* Calls flush through three global pointers, so the function reached depends on what each holds at
   that moment. */
void flush_now(void) { io->flush(); }
void flush_out(void) { out->flush(); }
void flush_dev(void) { dev->flush(); }
