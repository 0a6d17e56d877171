/* Reaches leaf from main both directly and through mid, which also increments count. */
#define N 3
int count;
int leaf(void) { return N; }
int mid(void) { count++; return leaf(); }
int main(void) { return mid() + leaf(); }
