/* static gives each source that includes this its own hh, so the copies do not clash in linking. */
static inline int hh(void) { return 0; }
