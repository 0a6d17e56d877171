// Declaration recognizer: finds and classifies the names worth reporting.
#pragma once

extern int symKind;      // 0 none, 1 function, 2 declaration only, 3 variable, 4 macro
extern int symLine;
extern int braceLvl;
extern int regionLine;   // where the next piece of the file begins

int SYM_Get();
int SYM_Typedef();
int SYM_Struct();
