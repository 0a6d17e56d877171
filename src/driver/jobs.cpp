#include "driver/jobs.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "driver/check.h"

int jobCnt;

namespace {
PER_THREAD bool onWorker;

// Thrown on a worker to leave its item; what ends the run travels with it.
struct JobStop {
    std::function<void()> end;
};
}

namespace {
struct JobPool;
JobPool *activePool;   // the pool whose items the main thread is taking
}

static void JOB_StopPool();

void JOB_End(const std::function<void()> &end)
{
    if (onWorker)
        throw JobStop{end};
    // The workers are stopped first: the run may not end under them.
    JOB_StopPool();
    end();
    abort();   // end() exits
}

static int JOB_Workers(int count)
{
    int n = jobCnt;
    if (n <= 0) {
        n = static_cast<int>(std::thread::hardware_concurrency());
        if (n > 16)
            n = 16;   // beyond this the main thread's share is the limit
    }
    n--;   // the main thread is one of them
    if (n > count)
        n = count;
    return n < 1 ? 0 : n;
}

bool JOB_Spread() { return JOB_Workers(2) > 0; }

namespace {
struct JobPool {
    std::mutex m;
    std::condition_variable ready;   // an item is done
    std::condition_variable room;    // the window moved, or stop
    std::vector<char> done;
    std::vector<std::function<void()>> ends;
    int count = 0;
    int next = 0;
    int committed = 0;
    int window = 0;
    int awaited = -1;   // the item the main thread waits for
    int idle = 0;       // workers waiting for room
    bool stop = false;
    const std::function<void(int)> *work = nullptr;

    std::vector<std::thread> threads;

    void Serve();
    void Finish();
};
}

static void JOB_StopPool()
{
    if (activePool)
        activePool->Finish();
    activePool = nullptr;
}

// One item, as a worker does it: an end of the run is kept, not taken.
static JobEnd JOB_Do(const std::function<void(int)> &work, int i)
{
    bool was = onWorker;
    onWorker = true;
    JobEnd end;
    try {
        work(i);
    } catch (JobStop &s) {
        end = std::move(s.end);
    } catch (std::bad_alloc &) {
        end = [] { CHK_NoMemory(); };
    }
    onWorker = was;
    return end;
}

void JobPool::Serve()
{
    onWorker = true;
    for (;;) {
        int i;
        {
            std::unique_lock<std::mutex> lk(m);
            idle++;
            room.wait(lk, [&] { return stop || next >= count || next < committed + window; });
            idle--;
            if (stop || next >= count)
                return;
            i = next++;
        }
        JobEnd end = JOB_Do(*work, i);
        bool wake;
        {
            std::lock_guard<std::mutex> lk(m);
            done[i] = 1;
            ends[i] = std::move(end);
            wake = i == awaited;
        }
        if (wake)
            ready.notify_one();
    }
}

void JobPool::Finish()
{
    {
        std::lock_guard<std::mutex> lk(m);
        stop = true;
    }
    room.notify_all();
    for (std::thread &t : threads)
        t.join();
    threads.clear();
}

void JOB_Run(int count, const std::function<void(int)> &work,
             const std::function<void(int, JobEnd &)> &commit)
{
    int workers = JOB_Workers(count);
    if (workers == 0) {
        for (int i = 0; i < count; i++) {
            JobEnd end = JOB_Do(work, i);
            commit(i, end);
            if (end)
                JOB_End(end);
        }
        return;
    }
    JobPool pool;
    pool.count = count;
    pool.window = 8 * workers;
    pool.work = &work;
    pool.done.assign(count, 0);
    pool.ends.resize(count);
    for (int w = 0; w < workers; w++)
        pool.threads.emplace_back([&pool] { pool.Serve(); });
    activePool = &pool;
    for (int i = 0; i < count; i++) {
        std::function<void()> end;
        bool wake;
        {
            std::unique_lock<std::mutex> lk(pool.m);
            pool.awaited = i;
            pool.ready.wait(lk, [&] { return pool.done[i] != 0; });
            pool.awaited = -1;
            end = std::move(pool.ends[i]);
            pool.committed = i;   // item i is the main thread's now
            wake = pool.idle > 0;
        }
        // One more item may be taken: one worker is enough to wake.
        if (wake)
            pool.room.notify_one();
        commit(i, end);
        if (end)
            JOB_End(end);
    }
    JOB_StopPool();
}
