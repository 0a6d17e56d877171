/* cores N: how many of N threads really run at once.  Each thread does the
 * same fixed work; the time of one alone against that of N together gives
 * the cores the machine lends (fewer than N when its host is busy). */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static volatile unsigned long sink;

static void *work(void *arg)
{
    unsigned long x = 1;
    for (long i = 0; i < 200000000L; i++)
        x = x * 6364136223846793005UL + (unsigned long)i;
    sink = x;
    return arg;
}

static double run(int n)
{
    pthread_t t[256];
    struct timespec s, e;
    clock_gettime(CLOCK_MONOTONIC, &s);
    for (int i = 0; i < n; i++)
        pthread_create(&t[i], NULL, work, NULL);
    for (int i = 0; i < n; i++)
        pthread_join(t[i], NULL);
    clock_gettime(CLOCK_MONOTONIC, &e);
    return (double)(e.tv_sec - s.tv_sec) + (double)(e.tv_nsec - s.tv_nsec) * 1e-9;
}

int main(int argc, char **argv)
{
    int n = argc > 1 ? atoi(argv[1]) : 1;
    if (n < 1 || n > 256)
        return 2;
    double one = run(1), all = run(n);
    printf("%.1f\n", n * one / all);
    return 0;
}
