// Declaration recognizer: finds and classifies the names worth reporting.
#pragma once
#include "scan/scan_state.h"


int SYM_Get();
int SYM_Typedef();
int SYM_Struct();
