#include "base/jobs.h"

#include <system_error>
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <pthread.h>
#include <thread>
#include <vector>

#include "base/texts.h"

namespace {
int jobCnt;   // --jobs; 0: the machine's CPUs

// The worker threads, made at the first spread run and kept for the next
// ones (a run of a few items would otherwise pay for making threads).  One
// run at a time, taken by the main thread in item order.
struct JobPool {
    std::mutex m;
    std::condition_variable start;   // a run begins
    std::condition_variable ready;   // the awaited item is done, or the workers left
    std::condition_variable room;    // the window moved, or stop
    std::vector<std::thread> threads;
    unsigned runNo = 0;
    bool quit = false;               // the program ends: the workers leave
    bool running = false;            // a run is on, not yet stopped
    const std::function<void(int)> *work = nullptr;
    std::vector<char> done;
    std::vector<JobEnd> ends;
    int count = 0;
    int next = 0;
    int committed = 0;
    int window = 0;
    int awaited = -1;   // the item the main thread waits for
    int idle = 0;       // workers waiting for room
    int busy = 0;       // workers in the run

    void Serve();
    void ServeRun(std::unique_lock<std::mutex> &lk);
    void Stop();
};

JobPool *pool;          // never destroyed: its threads outlive the run
bool poolActive;        // the main thread is taking a run's items
}

static void JOB_StopPool()
{
    if (pool && poolActive)
        pool->Stop();
    poolActive = false;
}

void JOB_SetThreads(int n) { jobCnt = n; }

static int JOB_Threads()
{
    static int cpus = static_cast<int>(std::thread::hardware_concurrency());   // asked once: it reads /sys
    int n = jobCnt;
    if (n <= 0)
        n = cpus > 16 ? 16 : cpus;   // beyond 16 the main thread's share is the limit
    return n;
}

// The workers beside the main thread for a run of count items; a run of
// one item is done on the main thread.
static int JOB_Workers(int count)
{
    int n = JOB_Threads() - 1;
    if (count < 2)
        return 0;
    return n > count ? count : n < 1 ? 0 : n;
}

bool JOB_Spread() { return JOB_Threads() > 1; }
int JOB_ThreadCount() { return JOB_Threads(); }

// One item, as a worker does it: an end of the run is kept, not taken.
static JobEnd JOB_Do(const std::function<void(int)> &work, int i)
{
    try {
        work(i);
    } catch (Fatal &f) {
        return std::move(f);
    } catch (std::bad_alloc &) {
        return Fatal::NoMemory();
    }
    return std::nullopt;
}

JobEnd JOB_Guarded(const std::function<void()> &fn)
{
    return JOB_Do([&](int) { fn(); }, 0);
}

void JobPool::Serve()
{
    unsigned seen = 0;
    std::unique_lock<std::mutex> lk(m);
    for (;;) {
        start.wait(lk, [&] { return quit || runNo != seen; });
        if (quit)
            return;
        seen = runNo;
        busy++;
        ServeRun(lk);
        if (--busy == 0)
            ready.notify_all();
    }
}

void JobPool::ServeRun(std::unique_lock<std::mutex> &lk)
{
    for (;;) {
        idle++;
        room.wait(lk, [&] { return !running || next >= count || next < committed + window; });
        idle--;
        if (!running || next >= count)
            return;
        int i = next++;
        // Waking the idle workers is passed on, one by one: a broadcast
        // from the main thread would cost it a wake-up for every worker.
        bool more = idle > 0 && next < count && next < committed + window;
        lk.unlock();
        if (more)
            room.notify_one();
        JobEnd end = JOB_Do(*work, i);
        lk.lock();
        done[i] = 1;
        ends[i] = std::move(end);
        if (i == awaited)
            ready.notify_one();
    }
}

// Ends the run: no item is taken after, and none is in hand on return.
void JobPool::Stop()
{
    std::unique_lock<std::mutex> lk(m);
    running = false;
    room.notify_all();
    ready.wait(lk, [&] { return busy == 0; });
}

// At the end of the program the workers are let go and waited for, so
// that none is left running, nor anything of theirs unfreed.
static void JOB_Shutdown()
{
    {
        std::lock_guard<std::mutex> lk(pool->m);
        pool->quit = true;
        pool->running = false;
    }
    pool->start.notify_all();
    pool->room.notify_all();
    for (std::thread &t : pool->threads)
        t.join();
    pool->threads.clear();
}

void JOB_Run(int count, const std::function<void(int)> &work,
             const std::function<void(int, JobEnd &)> &commit, int ahead)
{
    int workers = JOB_Workers(count);
    if (workers > 0 && !pool) {
        pool = new JobPool;
        atexit(JOB_Shutdown);
    }
    // Under a limit on memory or threads the work is shared among the
    // threads that could be had, or done here when none could.
    if (workers > 0) {
        std::lock_guard<std::mutex> lk(pool->m);
        while (static_cast<int>(pool->threads.size()) < workers)
            if (!JOB_StartThread(pool->threads, [] { pool->Serve(); })) {
                workers = static_cast<int>(pool->threads.size());
                break;
            }
    }
    if (workers == 0) {
        for (int i = 0; i < count; i++) {
            JobEnd end = JOB_Do(work, i);
            commit(i, end);
            if (end)
                throw *end;
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lk(pool->m);
        pool->work = &work;
        pool->count = count;
        pool->next = 0;
        pool->committed = 0;
        pool->window = std::max(ahead, 1) * workers;
        pool->done.assign(count, 0);
        pool->ends.assign(count, std::nullopt);
        pool->running = true;
        pool->runNo++;
    }
    pool->start.notify_all();
    poolActive = true;
    // However the run ends, the workers are stopped first: it may not end
    // under them.
    struct StopOnLeave {
        ~StopOnLeave() { JOB_StopPool(); }
    } stopOnLeave;
    for (int i = 0; i < count; i++) {
        JobEnd end;
        bool wake;
        {
            std::unique_lock<std::mutex> lk(pool->m);
            pool->awaited = i;
            pool->ready.wait(lk, [&] { return pool->done[i] != 0; });
            pool->awaited = -1;
            end = std::move(pool->ends[i]);
            pool->committed = i;   // item i is the main thread's now
            // Workers waiting for the window are woken once half of it
            // is free, not for every item, and only the first of them here.
            wake = pool->idle > 0 && pool->next - i <= pool->window / 2;
        }
        if (wake)
            pool->room.notify_one();
        commit(i, end);
        if (end)
            throw *end;
    }
}


bool JOB_StartThread(std::vector<std::thread> &threads, std::function<void()> fn)
{
    try {
        threads.emplace_back(std::move(fn));
        return true;
    } catch (const std::system_error &) {
        return false;
    }
}

bool JOB_StartThread(std::thread &thread, std::function<void()> fn)
{
    try {
        thread = std::thread(std::move(fn));
        return true;
    } catch (const std::system_error &) {
        return false;
    }
}

void JOB_JoinAll(std::vector<std::thread> &threads)
{
    for (std::thread &t : threads)
        t.join();
    threads.clear();
}

namespace {
struct StackRun {
    const std::function<void()> &fn;
    JobEnd end;
};
}

static void *JOB_StackThread(void *arg)
{
    StackRun *run = static_cast<StackRun *>(arg);
    run->end = JOB_Guarded(run->fn);
    return nullptr;
}

bool JOB_RunWithStack(size_t stackBytes, const std::function<void()> &fn)
{
    StackRun run{fn, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t thread;
    int err = pthread_create(&thread, &attr, JOB_StackThread, &run);
    pthread_attr_destroy(&attr);
    if (err != 0)
        return false;
    pthread_join(thread, nullptr);
    if (run.end)
        throw *run.end;
    return true;
}
