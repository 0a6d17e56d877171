// Declaration recognizer: finds and classifies the names worth reporting.
#pragma once
#include "decl/recognizer.h"


// Reads on to the next name worth reporting: the name (possibly empty),
// or a Found that is false at the end of the file.
Found SYM_Get(Recognizer &rd);
int SYM_Typedef(Recognizer &rd);
int SYM_Struct(Recognizer &rd);
