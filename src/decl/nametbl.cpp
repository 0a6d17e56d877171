#include "decl/nametbl.h"

#include <cstring>

// Never destroyed: the names it holds stay reachable to the end of the run.
std::vector<const char *> &nameTbl = *new std::vector<const char *>;
int nameCnt;
NameIndex nameIdx;

static unsigned NIDX_Hash(const char *key)
{
    unsigned h = 2166136261u;   // FNV-1a
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(key); *p; p++)
        h = (h ^ *p) * 16777619u;
    return h;
}

static size_t NIDX_Probe(const NameIndex &idx, const char *key, unsigned h)
{
    size_t mask = idx.slots.size() - 1;
    size_t i = h & mask;
    while (idx.slots[i].key && (idx.slots[i].hash != h || strcmp(idx.slots[i].key, key) != 0))
        i = (i + 1) & mask;
    return i;
}

const NameIndex::Slot *NIDX_Find(const NameIndex &idx, const char *key)
{
    if (idx.slots.empty())
        return nullptr;
    const NameIndex::Slot &s = idx.slots[NIDX_Probe(idx, key, NIDX_Hash(key))];
    return s.key ? &s : nullptr;
}

static void NIDX_Grow(NameIndex &idx)
{
    std::vector<NameIndex::Slot> old(idx.slots.empty() ? 64 : 2 * idx.slots.size());
    old.swap(idx.slots);
    for (const NameIndex::Slot &s : old)
        if (s.key)
            idx.slots[NIDX_Probe(idx, s.key, s.hash)] = s;
}

NameIndex::Slot *NIDX_Enter(NameIndex &idx, const char *key)
{
    if (2 * (idx.used + 1) > idx.slots.size())
        NIDX_Grow(idx);
    unsigned h = NIDX_Hash(key);
    NameIndex::Slot &s = idx.slots[NIDX_Probe(idx, key, h)];
    if (!s.key) {
        s = {h, false, key, nullptr};
        idx.used++;
    }
    return &s;
}

void NIDX_Clear(NameIndex &idx)
{
    idx.slots.clear();
    idx.used = 0;
}

bool NAME_Known(const char *name)
{
    const NameIndex::Slot *s = NIDX_Find(nameIdx, name);
    return s && s->known;
}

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
        NIDX_Enter(nameIdx, nameTbl[i])->known = true;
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
        NIDX_Enter(nameIdx, s)->known = true;
    return 0;
}
