/* Stores and calls done callbacks on msg and req. queue sets the second message of its array, so q
   needs two entries. */
static void net_done(int r) { }
static void net_late(int r) { }
struct req net_req = { .done = net_done };
void queue(struct msg **q) { q[1]->done = net_late; }
void finish(struct msg *m) { m->done(0); }
void complete(struct req *q) { q->done(1); }
void relay(struct msg *m) { m->done(2); }
