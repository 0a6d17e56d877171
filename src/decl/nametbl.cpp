#include "decl/nametbl.h"

#include <cstring>

// Never destroyed: the names it holds stay reachable to the end of the run.
std::vector<const char *> &nameTbl = *new std::vector<const char *>;
int nameCnt;
static NameIndex nameIdx;   // the entries of nameTbl but the empty string

unsigned NIDX_Hash(const char *key)
{
    unsigned h = 2166136261u;   // FNV-1a
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(key); *p; p++)
        h = (h ^ *p) * 16777619u;
    return h;
}

void *NIDX_Find(const NameIndex &idx, const char *key)
{
    if (idx.slots.empty())
        return nullptr;
    unsigned h = NIDX_Hash(key);
    size_t mask = idx.slots.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const NameIndex::Slot &s = idx.slots[i];
        if (!s.key)
            return nullptr;
        if (s.hash == h && strcmp(s.key, key) == 0)
            return s.val;
    }
}

static void NIDX_Put(std::vector<NameIndex::Slot> &slots, const NameIndex::Slot &slot)
{
    size_t mask = slots.size() - 1;
    size_t i = slot.hash & mask;
    while (slots[i].key)
        i = (i + 1) & mask;
    slots[i] = slot;
}

void NIDX_Add(NameIndex &idx, const char *key, void *val)
{
    if (2 * (idx.used + 1) > idx.slots.size()) {
        std::vector<NameIndex::Slot> grown(idx.slots.empty() ? 64 : 2 * idx.slots.size());
        for (const NameIndex::Slot &s : idx.slots)
            if (s.key)
                NIDX_Put(grown, s);
        idx.slots.swap(grown);
    }
    NIDX_Put(idx.slots, {NIDX_Hash(key), key, val});
    idx.used++;
}

void NIDX_Clear(NameIndex &idx)
{
    idx.slots.clear();
    idx.used = 0;
}

bool NAME_Known(const char *name) { return NIDX_Find(nameIdx, name) != nullptr; }

static const char *const keywords[] = {
    "", "auto", "break", "case", "char", "const", "continue", "default",
    "defined", "do", "double", "else", "enum", "extern", "float", "for",
    "goto", "if", "int", "long", "register", "return", "short", "signed",
    "sizeof", "static", "struct", "switch", "typedef", "typeof", "union",
    "unsigned", "void", "volatile", "while",
};

void NAME_Init()
{
    nameTbl.assign(std::begin(keywords), std::end(keywords));
    nameCnt = static_cast<int>(nameTbl.size());
    NIDX_Clear(nameIdx);
    for (int i = 1; i < nameCnt; i++)
        NIDX_Add(nameIdx, nameTbl[i], const_cast<char *>(nameTbl[i]));
}

// Binary search; on a miss *slot is the number of entries below the key.
static int NAME_Search(const char *const *tbl, int n, const char *key, int *slot)
{
    int lo = 0, hi = n;
    while (lo < hi) {
        int mid = (lo + hi - 1) / 2;
        int d = strcmp(key, tbl[mid]);   // strcmp compares bytes as unsigned
        if (d < 0)
            hi = mid;
        else if (d > 0)
            lo = mid + 1;
        else
            return mid;
    }
    *slot = lo;
    return -1;
}

int NAME_Find(const char *const *tbl, int n, const char *key)
{
    int slot;
    return NAME_Search(tbl, n, key, &slot);
}

int NAME_Insert(std::vector<const char *> &tbl, int &n, const char *s)
{
    int slot;
    if (NAME_Search(tbl.data(), n, s, &slot) >= 0)
        return -1;
    tbl.resize(n);
    tbl.insert(tbl.begin() + slot, s);
    n++;
    if (&tbl == &nameTbl && s[0])
        NIDX_Add(nameIdx, s, const_cast<char *>(s));
    return 0;
}
