/* Stores smb_done in the first message of an array; smb_end goes through relay, which calls done
   with 2. */
static void smb_done(int r) { }
void smb_send(struct msg **q) { q[0]->done = smb_done; }
void smb_end(struct msg *m) { relay(m); }
