// Work spread over threads: the files of a pass are read on worker threads
// while the main thread takes their results in file order.
#pragma once
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "base/fatal.h"

// The threads that read files (--jobs); 0, the default, is the machine's
// CPUs, at most 16.  Set before the first run of work.
void JOB_SetThreads(int n);
// Whether work is spread at all: with --jobs=1 every file is read in turn
// on the main thread, the plain way.
bool JOB_Spread();
// The threads that work is spread over, the main thread's among them.
int JOB_ThreadCount();

// An end of the run met by an item, or none.
using JobEnd = std::optional<Fatal>;

// work(i) for every i below count, on worker threads, at most a window of
// items ahead of commit(i), which runs on the calling thread in order:
// ahead items a worker (the default suits the passes, whose items vary
// much in cost; an item whose result is large, a report's text, wants
// fewer waiting).  When work(i) ended the run, commit(i) still runs
// first, for what the item did before its end; commit may drop that end
// (when it does the item again itself), and the end it leaves is thrown
// once the workers are stopped.  With one thread, both run in turn here.
constexpr int JOB_AHEAD = 8;
void JOB_Run(int count, const std::function<void(int)> &work,
             const std::function<void(int, JobEnd &)> &commit, int ahead = JOB_AHEAD);
inline void JOB_Run(int count, const std::function<void(int)> &work, const std::function<void(int)> &commit,
                    int ahead = JOB_AHEAD)
{
    JOB_Run(count, work, [&](int i, JobEnd &) { commit(i); }, ahead);
}

// fn() run as a worker runs an item: an end of the run it meets is handed
// back, not thrown.
JobEnd JOB_Guarded(const std::function<void()> &fn);

// Every thread of the program starts here: the pool's workers, and beside
// them the threads of a piece of work of its own (the followers, the
// writers beside the reports, the parts of a database, the site's
// helpers, the arena's helper, the progress line, a folder removed).  A
// thread running fn is added to threads, or made thread, or false where
// the system gives no more threads: each caller keeps its own policy,
// doing with the threads it has, going on without, or ending the run.
bool JOB_StartThread(std::vector<std::thread> &threads, std::function<void()> fn);
bool JOB_StartThread(std::thread &thread, std::function<void()> fn);
// Waits for every thread of threads, which is left empty.
void JOB_JoinAll(std::vector<std::thread> &threads);
// fn run on a thread of its own whose stack holds stackBytes, and waited
// for (a walk by recursion deeper than the main stack holds); an end it
// meets is thrown here.  False where no such thread could be had.
bool JOB_RunWithStack(size_t stackBytes, const std::function<void()> &fn);
