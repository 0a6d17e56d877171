// Work spread over threads: the files of a pass are read on worker threads
// while the main thread takes their results in file order.
#pragma once
#include <functional>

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
// back, not taken (null when there is none).  For threads of the passes'
// own beside the pool.
JobEnd JOB_Guarded(const std::function<void()> &fn);
// Run on the main thread before an end is taken there: a thread of the
// passes' own finishes what it was given first.  Null: none.
void JOB_SetEndHook(std::function<void()> hook);
