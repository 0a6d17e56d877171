// Token reader: names into tokBuf, constants stepped over as wholes,
// everything else one character at a time; newlines are tokens.
#pragma once
#include <cstring>

#include "scan/scan_state.h"

constexpr int TOK_NAME = 'A';
constexpr int TOK_CONST = '0';
constexpr int TOK_DEFINE = 254;   // pushed back for a #define line

void TOK_InitClasses();   // once, before the first TOK_Get
int TOK_Get(Source &src);
void TOK_SkipCharConst(Source &src);   // with --lenient, after the opening quote

// Whether a name in a buffer of TOK_MAX + 1 bytes, as tokBuf, is word:
// its bytes and its end compared at once, where strcmp would go byte by
// byte through a buffer it cannot see the size of.
template <size_t N> inline bool TOK_Is(const char *name, const char (&word)[N])
{
    static_assert(N <= TOK_MAX + 1, "longer than any name read");
    return memcmp(name, word, N) == 0;
}
