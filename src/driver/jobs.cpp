#include "driver/jobs.h"

#include <algorithm>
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

// The followers running, in the order they started.  Before an end is
// taken on the main thread, each finishes what it was given, the last
// started first: a follower may wait for those started after it.
static std::vector<JobFollower *> &followers = *new std::vector<JobFollower *>;

void JOB_End(const std::function<void()> &end)
{
    if (onWorker)
        throw JobStop{end};
    // The workers are stopped first: the run may not end under them.
    JOB_StopPool();
    while (!followers.empty()) {
        JobFollower *f = followers.back();
        followers.pop_back();
        f->Stop();
    }
    end();
    abort();   // end() exits
}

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

JobEnd JOB_Guarded(const std::function<void()> &fn)
{
    return JOB_Do([&](int) { fn(); }, 0);
}

void JobPool::Serve()
{
    onWorker = true;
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
    if (!pool) {
        pool = new JobPool;
        atexit(JOB_Shutdown);
    }
    {
        std::lock_guard<std::mutex> lk(pool->m);
        while (static_cast<int>(pool->threads.size()) < workers)
            pool->threads.emplace_back([] { pool->Serve(); });
        pool->work = &work;
        pool->count = count;
        pool->next = 0;
        pool->committed = 0;
        pool->window = 8 * workers;
        pool->done.assign(count, 0);
        pool->ends.assign(count, nullptr);
        pool->running = true;
        pool->runNo++;
    }
    pool->start.notify_all();
    poolActive = true;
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
            JOB_End(end);
    }
    JOB_StopPool();
}

JobFollower::JobFollower(std::function<void(int)> work, int spin) : step(std::move(work)), spinFor(spin), thread([this] { Run(); })
{
    followers.push_back(this);
}

void JobFollower::Publish(int i)
{
    AwaitDone(i + 1 - LAG);
    published.store(i + 1);
    if (waiting.load() && i + 1 >= wakeAt.load())
        Wake(cv);
}

void JobFollower::Finish()
{
    if (!Stop())
        return;
    followers.erase(std::find(followers.begin(), followers.end(), this));
    if (end)
        JOB_End(end);
}

void JobFollower::Wake(std::condition_variable &c)
{
    { std::lock_guard<std::mutex> lk(m); }
    c.notify_one();
}

bool JobFollower::Stop()
{
    if (!thread.joinable())
        return false;
    finished.store(true);
    Wake(cv);
    thread.join();
    return true;
}

// On the main thread: until n files are done.
void JobFollower::AwaitDone(int n)
{
    for (int spin = 0; spin < 4096; spin++) {
        if (done.load() >= n || Ended())
            break;
        __builtin_ia32_pause();
    }
    if (done.load() < n && !Ended()) {
        // It may sleep till more files come: they will not.
        hurry.store(true);
        Wake(cv);
        std::unique_lock<std::mutex> lk(m);
        mainWaiting.store(true);
        doneCv.wait(lk, [&] { return done.load() >= n || Ended(); });
        mainWaiting.store(false);
        hurry.store(false);
    }
    if (Ended())
        Finish();
}

// Whether file i is there; false at the end.
bool JobFollower::Await(int i)
{
    for (int spin = 0; spin < spinFor; spin++) {
        if (published.load() > i)
            return true;
        if (finished.load())
            break;
        __builtin_ia32_pause();
    }
    std::unique_lock<std::mutex> lk(m);
    wakeAt.store(i + BATCH);
    waiting.store(true);
    cv.wait(lk, [&] { return published.load() >= i + BATCH || finished.load() || (hurry.load() && published.load() > i); });
    waiting.store(false);
    return published.load() > i;
}

void JobFollower::Run()
{
    for (int i = 0; Await(i); i++) {
        end = JOB_Guarded([&] { step(i); });
        done.store(end ? -1 : i + 1);
        if (mainWaiting.load())
            Wake(doneCv);
        if (end)
            return;
    }
}
