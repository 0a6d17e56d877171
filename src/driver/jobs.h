// Work spread over threads: the files of a pass are read on worker threads
// while the main thread takes their results in file order.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// State of the scan, one copy per thread.  __thread rather than
// thread_local: it is plain data, and needs no guard on every access for
// a first use.
#define PER_THREAD __thread

extern int jobCnt;   // --jobs: threads that read files; 0 until set
// Whether work is spread at all: with --jobs=1 every file is read in turn
// on the main thread, the plain way.
bool JOB_Spread();

// Ends the run with end(), which must not return.  On a worker the end is
// handed to the main thread, which runs it when it comes to that item, so
// that a run ends where, and as, it would end on one thread.
[[noreturn]] void JOB_End(const std::function<void()> &end);

// work(i) for every i below count, on worker threads, at most a window of
// items ahead of commit(i), which runs on the calling thread in order.
// When work(i) ended the run, commit(i) still runs first, for what the
// item did before its end; commit may drop that end (when it does the
// item again itself).  With one thread, both run in turn here.
using JobEnd = std::function<void()>;
void JOB_Run(int count, const std::function<void(int)> &work,
             const std::function<void(int, JobEnd &)> &commit);
inline void JOB_Run(int count, const std::function<void(int)> &work, const std::function<void(int)> &commit)
{
    JOB_Run(count, work, [&](int i, JobEnd &) { commit(i); });
}

// fn() run as a worker runs an item: an end of the run it meets is handed
// back, not taken (null when there is none).
JobEnd JOB_Guarded(const std::function<void()> &fn);

// A thread that follows the main thread file by file: step(i) runs there
// for each file the main thread has handed on (Publish), in order.  It
// spins a little before it sleeps, and once asleep waits for a few files,
// since waking it costs the main thread a system call; the main thread
// waits when it is far behind.  An end of the run met by a step is taken
// on the main thread, at the next file handed on or at Finish; an end
// taken on the main thread lets the follower finish what it was given
// first.
class JobFollower {
public:
    // spin: how long it looks for the next file before it sleeps.
    explicit JobFollower(std::function<void(int)> work, int spin = 4096);
    ~JobFollower() { Finish(); }
    void Publish(int i);   // the main thread has done its part of file i
    void Finish();         // every file handed on is done, and the thread ends
    // Joins the thread once every file handed on is done, leaving an end
    // it met untaken; false when it was joined before.
    bool Stop();
    bool Ended() const { return done.load() < 0; }   // a step met an end

private:
    static constexpr int LAG = 64;     // files handed on and not done, at most
    static constexpr int BATCH = 16;   // files that end a sleep
    std::function<void(int)> step;
    int spinFor;
    std::atomic<int> published{0};
    std::atomic<int> done{0};             // -1: a step met an end
    std::atomic<bool> waiting{false};     // this thread sleeps ...
    std::atomic<int> wakeAt{0};           // ... until so many files are handed on
    std::atomic<bool> mainWaiting{false}; // the main thread sleeps till a file is done
    std::atomic<bool> hurry{false};       // ... and this one may not wait for more
    std::atomic<bool> finished{false};
    JobEnd end;                           // met by a step; no step runs after it
    std::mutex m;
    std::condition_variable cv, doneCv;
    std::thread thread;                   // last: started once the rest is made

    void Wake(std::condition_variable &c);
    void AwaitDone(int n);
    bool Await(int i);
    void Run();
};
