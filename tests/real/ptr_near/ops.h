/* Callers need only this one-member table to call run, not the function stored in it. */
struct ops { int (*run)(void); };
