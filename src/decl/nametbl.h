// Sorted name table: keywords, type names, tags and @word words, which
// are never reported.  Sorted in byte order; entry 0 is the empty string.
#pragma once
#include <vector>

// The table grows without limit for type names and tags; @word words are
// taken only while it holds fewer than this many entries.
constexpr int NAME_WORD_MAX = 128;

extern std::vector<const char *> nameTbl;
extern int nameCnt;

void NAME_Init();
int NAME_Find(const char *const *tbl, int n, const char *key);
inline int NAME_Find(const std::vector<const char *> &tbl, int n, const char *key)
{
    return NAME_Find(tbl.data(), n, key);
}
int NAME_Insert(std::vector<const char *> &tbl, int &n, const char *s);
