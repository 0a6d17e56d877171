// Line starts: preprocessor lines, #asm blocks, the #if nesting stack.
#pragma once
#include "scan/scan_state.h"
#include "scan/source.h"

constexpr int PP_ENDASM = 0x7fff;

extern const char *const dirTbl[6];

int SRC_Reset();
int PP_Line();
void PP_Nest(int n);
int SRC_NonBlank();
// The same, but with --lenient an end of file comes back as -1.
int SRC_NonBlankUnlessLenient();
// The next character of a preprocessor line, comments removed.  With
// --lenient a string or character constant in it comes back as one blank,
// so that a "/*" in it starts no comment.
int PP_LineLiteral(int quote);
inline int PP_LineChar()
{
    int c = SRC_NeedUnlessLenient();
    if (!scan.lenient || (c != '"' && c != '\''))
        return c;
    return PP_LineLiteral(c);
}
