/* The three macros read the same algo pointer, fetched again at each use, so a change to the_repo
   shows at once. */
struct hash_algo { void (*init)(int *c); };
struct repo { const struct hash_algo *algo; };
extern struct repo *the_repo;
#define the_algo the_repo->algo
#define cur_algo (the_algo)
#define get_algo() the_repo->algo
