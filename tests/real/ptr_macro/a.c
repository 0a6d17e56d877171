/* Stores sha_init in a table and calls init through three macros that all end in the_repo->algo. */
static void sha_init(int *c) { *c = 1; }
const struct hash_algo sha = { .init = sha_init };
void start(int *c) { the_algo->init(c); }
void again(int *c) { cur_algo->init(c); }
void other(int *c) { get_algo()->init(c); }
