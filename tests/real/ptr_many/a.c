/* Fills a table with seventeen functions of one signature and calls them through go. Each returns
   its own number, so the result tells which entry ran. go_typed calls the entry it is handed,
   while go_any takes the one pick returns. */
struct task { int (*go)(void); };
static int g1(void) { return 1; }
static int g2(void) { return 2; }
static int g3(void) { return 3; }
static int g4(void) { return 4; }
static int g5(void) { return 5; }
static int g6(void) { return 6; }
static int g7(void) { return 7; }
static int g8(void) { return 8; }
static int g9(void) { return 9; }
static int g10(void) { return 10; }
static int g11(void) { return 11; }
static int g12(void) { return 12; }
static int g13(void) { return 13; }
static int g14(void) { return 14; }
static int g15(void) { return 15; }
static int g16(void) { return 16; }
static int g17(void) { return 17; }
static struct task tasks[] = { {g1}, {g2}, {g3}, {g4}, {g5}, {g6}, {g7}, {g8}, {g9}, {g10}, {g11}, {g12}, {g13}, {g14}, {g15}, {g16}, {g17}, };
/* The array decays to a pointer to its first element, so go_any calls g1 and returns 1 with the
   table as initialised. */
struct task *pick(void) { return tasks; }
int go_typed(struct task *t) { return t->go(); }
int go_any(void) { return pick()->go(); }
