/* Both types hold one callback of the same signature, yet stay distinct, so neither converts to
   the other without a cast. */
struct msg { void (*done)(int r); };
struct req { void (*done)(int r); };
