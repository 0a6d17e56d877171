// A thread that follows the main thread file by file.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "base/jobs.h"

// A thread that follows the main thread file by file: step(i) runs there
// for each file the main thread has handed on (Publish), in order.  It
// spins a little before it sleeps, and once asleep waits for a few files,
// since waking it costs the main thread a system call; the main thread
// waits when it is far behind.  An end of the run met by a step is taken
// on the main thread, at the next file handed on or at Finish; an end
// taken on the main thread lets the follower finish what it was given
// first: the follower's destructor waits for what it was given, and drops
// an end of its own.
class JobFollower {
public:
    // spin: how long it looks for the next file before it sleeps.
    explicit JobFollower(std::function<void(int)> work, int spin = 4096);
    ~JobFollower() { Stop(); }
    void Publish(int i);   // the main thread has done its part of file i
    void Finish();         // every file handed on is done, the thread ends, an end is thrown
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
