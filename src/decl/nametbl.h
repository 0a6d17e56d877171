// Sorted name table: keywords, type names, tags and @word words, which
// are never reported.  Sorted in byte order; entry 0 is the empty string.
#pragma once
#include <cstddef>
#include <vector>

// A hash index over names.  The scan looks up every name it meets, twice
// over all the sources, first in the sorted name table and then, in the
// reference pass, among the records: one entry per name answers both, so
// that the second lookup finds what the first has just brought into the
// cache.  The sorted table and the name tree keep the order the reports
// walk.
struct NameIndex {
    struct Slot {
        unsigned hash;
        bool known;        // in nameTbl
        const char *key;   // null: empty slot
        void *rec;         // the name's record, if any
    };
    std::vector<Slot> slots;
    size_t used = 0;
};

extern NameIndex nameIdx;

const NameIndex::Slot *NIDX_Find(const NameIndex &idx, const char *key);
// The entry of key, made when there is none (key must then outlive it).
NameIndex::Slot *NIDX_Enter(NameIndex &idx, const char *key);
void NIDX_Clear(NameIndex &idx);

// The table grows without limit for type names and tags; @word words are
// taken only while it holds fewer than this many entries.
constexpr int NAME_WORD_MAX = 128;

extern std::vector<const char *> &nameTbl;   // lives to the very end, like its names
extern int nameCnt;

void NAME_Init();
int NAME_Find(const char *const *tbl, int n, const char *key);
inline int NAME_Find(const std::vector<const char *> &tbl, int n, const char *key)
{
    return NAME_Find(tbl.data(), n, key);
}
int NAME_Insert(std::vector<const char *> &tbl, int &n, const char *s);
// Whether a non-empty name is in nameTbl: NAME_Find(nameTbl, ...) > 0.
bool NAME_Known(const char *name);
