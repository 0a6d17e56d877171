// The declaration recognizer's own steps that the C reading rules of
// --real use too.  Included only by decl/*.cpp.
#pragma once
#include "decl/recognizer.h"

void SYM_SkipGroup(Recognizer &rd, int open, int close);   // the opening character is read
void SYM_SkipDefineLine(Recognizer &rd);                 // to the line's '\n', left to be read
