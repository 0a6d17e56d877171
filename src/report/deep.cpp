#include "report/deep.h"

#include <pthread.h>

#include "base/fatal.h"
#include "base/jobs.h"
#include "base/settings.h"
#include "report/primitives.h"
#include "scan/scan_state.h"

// What the deep thread runs, and how it ended.
namespace {
struct DeepRun {
    const std::function<void()> &walk;
    const Settings *settings;   // the caller's scan state, which the
    FILE *msgFp;                // lookups' traces read
    OutTarget target;           // and where the caller's text goes
    JobEnd end;
};
}

static void *DEEP_Thread(void *arg)
{
    DeepRun *run = static_cast<DeepRun *>(arg);
    scan.settings = run->settings;
    scan.msgFp = run->msgFp;
    repOut.target = run->target;
    run->end = JOB_Guarded(run->walk);
    return nullptr;
}

void DEEP_Run(const Settings &settings, const std::function<void()> &walk)
{
    if (settings.treeDepthMax <= TREE_DEPTH_DEFAULT) {
        walk();
        return;
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, (16u << 20) + static_cast<size_t>(settings.treeDepthMax) * 1024);
    pthread_t thread;
    OUT_Drain();
    DeepRun run = {walk, scan.settings, scan.msgFp, repOut.target, {}};
    if (pthread_create(&thread, &attr, DEEP_Thread, &run) != 0)
        CHK_NoMemory();
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    if (run.end)
        throw *run.end;
}
