// Line starts: preprocessor lines, #asm blocks, the #if nesting stack.
#pragma once
#include "base/per_thread.h"

constexpr int PP_ENDASM = 0x7fff;
constexpr int IF_MAX = 20;

struct IfEntry {
    int dir;     // index in dirTbl
    int brace;   // braceLvl at the directive
    int line;
    // For --lenient: the depth at the group's opening directive, and at
    // the end of its first branch (-1 until that branch has ended).
    int groupBrace;
    int firstEnd;
};

extern const char *const dirTbl[6];
extern PER_THREAD IfEntry ifStack[IF_MAX];
extern PER_THREAD int Mif_p;
extern PER_THREAD int asmFlag;

int SRC_Reset();
int PP_Line();
void PP_Nest(int n);
int SRC_NonBlank();
// The same, but with --lenient an end of file comes back as -1.
int SRC_NonBlankUnlessLenient();
