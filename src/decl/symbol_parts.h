// The declaration recognizer's own steps that the C reading rules of
// --real use too.  Included only by decl/*.cpp.
#pragma once

void SYM_SkipGroup(int open, int close);   // the opening character is read
void SYM_SkipDefineLine();                 // to the line's '\n', left to be read
