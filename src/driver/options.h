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
// Whether text (after "--") is a long option that takes a value and has
// none after '=': its value is then the next argument or word.
bool OPT_TakesValue(const char *text);
// Only the options that choose how the messages are written (--lang,
// --utf8, --output-encoding), put to use at once: the texts before the
// arguments are walked follow them.
void OPT_SetOutput(Settings &settings, const char *text);
