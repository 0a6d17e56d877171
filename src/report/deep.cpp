#include "report/deep.h"

#include "base/fatal.h"
#include "base/jobs.h"
#include "base/settings.h"
#include "report/primitives.h"
#include "scan/scan_state.h"

// A thread with no room for its stack: no memory.
void DEEP_Run(const Settings &settings, const std::function<void()> &walk)
{
    if (settings.treeDepthMax <= TREE_DEPTH_DEFAULT) {
        walk();
        return;
    }
    OUT_Drain();
    // The caller's scan state, which the lookups' traces read, and where
    // its text goes.
    const Settings *scanSettings = scan.settings;
    FILE *msgFp = scan.msgFp;
    OutTarget target = repOut.target;
    size_t stack = (16u << 20) + static_cast<size_t>(settings.treeDepthMax) * 1024;
    if (!JOB_RunWithStack(stack, [&] {
            scan.settings = scanSettings;
            scan.msgFp = msgFp;
            repOut.target = target;
            walk();
        }))
        CHK_NoMemory();
}
