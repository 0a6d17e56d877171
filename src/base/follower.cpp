#include "base/follower.h"
#include "base/fatal.h"

#include "base/per_thread.h"

// A thread that cannot be had (a limit on memory or on threads) is memory
// that cannot be had.
JobFollower::JobFollower(std::function<void(int)> work, int spin) : step(std::move(work)), spinFor(spin)
{
    if (!JOB_StartThread(thread, [this] { Run(); }))
        CHK_NoMemory();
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
    if (Stop() && end)
        throw *end;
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
        CPU_Pause();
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
        CPU_Pause();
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
