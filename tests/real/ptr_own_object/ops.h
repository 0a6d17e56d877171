/* read receives a clock, but the functions in a.c ignore it, which is why callers there can pass
   0. */
struct clock { long (*read)(struct clock *c); };
