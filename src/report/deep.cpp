#include "report/deep.h"

#include "base/fatal.h"
#include "base/jobs.h"
#include "base/settings.h"
#include "report/primitives.h"

// A thread with no room for its stack: no memory.
void DEEP_Run(const Settings &settings, const std::function<void()> &walk)
{
    if (settings.treeDepthMax <= TREE_DEPTH_DEFAULT) {
        walk();
        return;
    }
    OUT_Drain();
    // Where the caller's text goes.
    OutTarget target = repOut.target;
    size_t stack = (16u << 20) + static_cast<size_t>(settings.treeDepthMax) * 1024;
    if (!JOB_RunWithStack(stack, [&] {
            repOut.target = target;
            walk();
        }))
        CHK_NoMemory();
}
