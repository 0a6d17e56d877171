/* LOCAL supplies the whole head of a static function, so a use adds just the name and the body. */
#define LOCAL(n) static int n(void)
LOCAL(first) { return handle_second(); }
DEFINE_HANDLER(second) { return 0; }
LOCAL_ALIAS(third);
