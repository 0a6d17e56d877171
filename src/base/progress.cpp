#include "base/progress.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

#include "base/jobs.h"
#include "base/output_set.h"

namespace {
// A line is drawn from the start of the line, the rest of the line
// cleared after it: a shorter line leaves nothing of a longer one.
const char LINE_START[] = "\r";
const char LINE_REST_CLEARED[] = "\033[K";
const char LINE_ERASED[] = "\r\033[K";
constexpr std::chrono::milliseconds DRAW_EVERY(250);

struct Progress {
    std::mutex m;
    std::condition_variable cv;
    std::thread drawer;
    bool stopping = false;
    std::atomic<const char *> text{nullptr};
    std::atomic<int> done{0};
    std::atomic<int> files{0};

    // A thread still drawing at the exit would end the program.
    ~Progress() { PROG_End(); }
};
Progress progress;
}

// A second unless NRXT_PROGRESS_AFTER_MS says otherwise: the tests draw
// the line of a short run with it.
static std::chrono::milliseconds PROG_Delay()
{
    const char *ms = getenv("NRXT_PROGRESS_AFTER_MS");
    return std::chrono::milliseconds(ms && *ms ? atol(ms) : 1000);
}

static std::string PROG_Line()
{
    const char *text = progress.text.load();
    if (!text)
        return std::string();
    int files = progress.files.load();
    int done = std::min(progress.done.load(), files);
    char buf[256];
    snprintf(buf, sizeof buf, text, done, files);
    return buf;
}

// Straight to the descriptor: the stream's buffer is the main thread's.
static void PROG_Write(const std::string &bytes)
{
    for (size_t at = 0; at < bytes.size();) {
        ssize_t n = write(STDERR_FILENO, bytes.data() + at, bytes.size() - at);
        if (n <= 0)
            return;
        at += static_cast<size_t>(n);
    }
}

static void PROG_Draw(std::chrono::milliseconds delay)
{
    std::unique_lock<std::mutex> lk(progress.m);
    auto stopped = [] { return progress.stopping; };
    if (progress.cv.wait_for(lk, delay, stopped))
        return;
    std::string drawn;
    do {
        std::string line = PROG_Line();
        if (line != drawn) {
            // Erased by a stopping signal too, from the first line drawn on.
            OUTSET_StopErases(LINE_ERASED);
            PROG_Write(LINE_START + line + LINE_REST_CLEARED);
            drawn = line;
        }
    } while (!progress.cv.wait_for(lk, DRAW_EVERY, stopped));
    if (!drawn.empty())
        PROG_Write(LINE_ERASED);
    OUTSET_StopErases(nullptr);
}

void PROG_Start(bool shown)
{
    if (!shown || progress.drawer.joinable())
        return;
    progress.stopping = false;
    // Without a thread the run goes on as it would without a terminal.
    std::chrono::milliseconds delay = PROG_Delay();
    JOB_StartThread(progress.drawer, [delay] { PROG_Draw(delay); });
}

void PROG_Stage(const char *text, int files)
{
    progress.files.store(files);
    progress.done.store(0);
    progress.text.store(text);
}

void PROG_Step() { progress.done.fetch_add(1, std::memory_order_relaxed); }

void PROG_End()
{
    if (!progress.drawer.joinable())
        return;
    {
        std::lock_guard<std::mutex> lk(progress.m);
        progress.stopping = true;
    }
    progress.cv.notify_all();
    progress.drawer.join();
}
