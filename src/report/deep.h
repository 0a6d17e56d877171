// The trees are walked by recursion, a frame a level; --max-depth may ask
// for more levels than the main stack holds.
#pragma once
#include <functional>

struct Settings;

// Runs walk here, or where the depth allowed needs it, on a thread whose
// stack holds that many levels, with this thread's scan settings and
// report stream; an end met there is carried back.
void DEEP_Run(const Settings &settings, const std::function<void()> &walk);
