// Token reader: names into tokBuf, constants stepped over as wholes,
// everything else one character at a time; newlines are tokens.
#pragma once
#include <cstring>

#include "scan/scan_state.h"

constexpr int TOK_NAME = 'A';
constexpr int TOK_CONST = '0';
constexpr int TOK_DEFINE = 254;   // pushed back for a #define line

void TOK_InitClasses();   // once, before the first TOK_Get
int TOK_GetSlow(Source &src);

// What a byte is to TOK_Get's fast path: a token of its own as it stands
// (no name, number, literal, blank, NUL, or byte that SRC_Get reads with
// the next: backslash, '*' and '/'), a newline, or anything else.
enum : unsigned char { TOKC_OTHER, TOKC_ALONE, TOKC_NEWLINE };
extern unsigned char tokClass[256];

// The next token: a name (TOK_NAME, in tokBuf), a constant (TOK_CONST),
// any other character, or -1 at the end of the file.  Inline for the
// tokens most met, a character alone where nothing is pushed back: the
// rest, and every character after a push-back, go the whole way.
inline int TOK_Get(Source &src)
{
    if (src.pushCnt == 0) {
        unsigned char *p = src.inFp->p;
        while (*p == ' ' || *p == '\t')   // to the end's NUL at most
            p++;
        unsigned char c = *p;
        unsigned char cls = tokClass[c];
        if (cls != TOKC_OTHER) {
            src.inFp->p = p + 1;
            src.lineNo += cls == TOKC_NEWLINE;
            src.tokBuf[0] = 0;
            src.tokLen = 0;
            return c;
        }
        src.inFp->p = p;
    }
    return TOK_GetSlow(src);
}
void TOK_SkipCharConst(Source &src);   // with --lenient, after the opening quote

// Whether a name in a buffer of TOK_MAX + 1 bytes, as tokBuf, is word:
// its bytes and its end compared at once, where strcmp would go byte by
// byte through a buffer it cannot see the size of.
template <size_t N> inline bool TOK_Is(const char *name, const char (&word)[N])
{
    static_assert(N <= TOK_MAX + 1, "longer than any name read");
    return memcmp(name, word, N) == 0;
}
