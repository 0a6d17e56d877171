/* Reaches count_words from main through count_lines and adds counter, which starts at 0. */
int count_words(void) { return 0; }
int count_lines(void) { return count_words(); }
int counter;
int main(void) { return count_lines() + counter; }
