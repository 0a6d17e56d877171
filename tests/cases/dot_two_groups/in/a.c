/* Stores helper's result, 10, in counter, replacing the increment helper itself made. */
#define LIMIT 10
int puts(const char *s);

int main(void)
{
    counter = helper(LIMIT);
    puts("done");
    return 0;
}
