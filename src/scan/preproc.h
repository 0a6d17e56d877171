// Line starts: preprocessor lines, #asm blocks, the #if nesting stack.
#pragma once
#include "scan/scan_state.h"
#include "scan/source.h"

constexpr int PP_ENDASM = 0x7fff;

extern const char *const dirTbl[6];

int SRC_Reset(Source &src);
int PP_Line(Source &src);
void PP_Nest(Source &src, int n);
int SRC_NonBlank(Source &src);
// The same, but with --lenient an end of file comes back as -1.
int SRC_NonBlankUnlessLenient(Source &src);
// The next character of a preprocessor line, comments removed.  With
// --lenient a string or character constant in it comes back as one blank,
// so that a "/*" in it starts no comment.
int PP_LineLiteral(Source &src, int quote);
inline int PP_LineChar(Source &src)
{
    int c = SRC_NeedUnlessLenient(src);
    if (!src.lenient || (c != '"' && c != '\''))
        return c;
    return PP_LineLiteral(src, c);
}
