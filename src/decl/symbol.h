// Declaration recognizer: finds and classifies the names worth reporting.
#pragma once
#include "base/per_thread.h"

extern PER_THREAD int symKind;      // 0 none, 1 function, 2 declaration only, 3 variable, 4 macro
extern PER_THREAD int symLine;
extern PER_THREAD int braceLvl;
extern PER_THREAD int regionLine;   // where the next piece of the file begins

int SYM_Get();
int SYM_Typedef();
int SYM_Struct();
