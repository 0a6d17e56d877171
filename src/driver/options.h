// Settings of the run and the option letters that change them.
#pragma once
#include "base/run_input.h"
#include "base/settings.h"

// The settings as they stand before the configuration file is read.
void OPT_Defaults(Settings &settings);
// One option, the text after its dash, applied to settings; -r adds its
// root to the input.
void OPT_Set(Settings &settings, RunInput &input, const char *text);
[[noreturn]] void OPT_Usage();
