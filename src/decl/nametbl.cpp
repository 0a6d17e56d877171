/*
 * Answers whether a name is already known, either from the one live index or through a view that
 * lets a worker scan a file ahead of its turn. A view looks in the thread's copy of the index,
 * then in the names its own file learned, then in those earlier files are expected to learn, and
 * notes what it took for unknown or merely assumed. Names learned without a view enter the live
 * index and a mutex-guarded log, from which the copies catch up and against which finished views
 * are checked. NAME_StartLog begins a pass, NAME_OpenView must precede each file's lookups, and
 * NAME_ViewStands and NAME_AssumedLearned decide afterwards whether its answers hold.
 */
#include "decl/nametbl.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/arena.h"
#include "base/open_hash.h"

KnownNames &known = *new KnownNames;
using LogEntry = KnownNames::LogEntry;

static bool NIDX_Empty(const NameIndex::Slot &s) { return !s.key; }

__attribute__((always_inline)) static inline size_t NIDX_Probe(const NameIndex &idx, const char *key, size_t len, unsigned h)
{
    return OH_Probe(idx.slots, h, NIDX_Empty, [&](const NameIndex::Slot &s) {
        return s.hash == h && s.len == len && memcmp(s.key, key, len) == 0;
    });
}

const NameIndex::Slot *NIDX_FindHashed(const NameIndex &idx, const char *key, size_t len, unsigned hash)
{
    // Before the first entry there are no slots at all, so there is nothing to probe.
    if (idx.slots.empty())
        return nullptr;
    const NameIndex::Slot &s = idx.slots[NIDX_Probe(idx, key, len, hash)];
    return s.key ? &s : nullptr;
}

const NameIndex::Slot *NIDX_Find(const NameIndex &idx, const char *key)
{
    size_t len = strlen(key);
    return NIDX_FindHashed(idx, key, len, NIDX_Hash(key, len));
}


NameIndex::Slot *NIDX_Enter(NameIndex &idx, const char *key)
{
    size_t len = strlen(key);
    return NIDX_EnterHashed(idx, key, len, NIDX_Hash(key, len));
}

NameIndex::Slot *NIDX_EnterHashed(NameIndex &idx, const char *key, size_t len, unsigned h)
{
    // Growth comes before the probe because it moves the slots: a position found earlier would be
    // stale. For the same reason a returned Slot pointer holds only until a later entry makes the
    // table grow.
    if (OH_Full(idx.used, idx.slots.size()))
        OH_Grow(idx.slots, NIDX_Empty, [](const NameIndex::Slot &s) { return s.hash; });
    NameIndex::Slot &s = idx.slots[NIDX_Probe(idx, key, len, h)];
    if (!s.key) {
        s = {h, static_cast<unsigned>(len), key, nullptr};
        idx.used++;
    }
    return &s;
}

void NIDX_Clear(NameIndex &idx)
{
    idx.slots.clear();
    idx.used = 0;
}

static bool SlotEmpty(unsigned slot) { return slot == 0; }

size_t NameSet::Probe(const char *name, size_t len, unsigned hash) const
{
    // A slot holds an entry's index plus one, so slot 3 refers to entries[2] and 0 can mean empty.
    return OH_Probe(slots, hash, SlotEmpty, [&](unsigned slot) {
        const Entry &e = entries[slot - 1];
        return e.hash == hash && e.len == len && memcmp(Name(e), name, len) == 0;
    });
}

static unsigned SieveBit(unsigned hash, int k)
{
    // Takes two separate 12-bit pieces of the hash, bits 0 to 11 and 12 to 23. For 0xABC123 they
    // are 0x123 = 291 (word 4, bit 35 of the sieve) and 0xABC = 2748 (word 42, bit 60).
    return (k == 0 ? hash : hash >> 12) & (NameSet::SIEVE_BITS - 1);
}

static bool SieveHas(const uint64_t *sieve, unsigned hash)
{
    for (int k = 0; k < 2; k++) {
        unsigned b = SieveBit(hash, k);
        if (!(sieve[b / 64] >> (b % 64) & 1))
            return false;
    }
    return true;
}

bool NameSet::Has(const char *name, size_t len, unsigned hash) const
{
    // The empty test must come first, since a set never added to has no slots to index. Two set
    // sieve bits may stem from other names, so the probe still decides.
    return !entries.empty() && SieveHas(sieve, hash) && slots[Probe(name, len, hash)] != 0;
}

bool NameSet::Has(const char *name) const
{
    if (entries.empty())
        return false;
    size_t len = strlen(name);
    return Has(name, len, NIDX_Hash(name, len));
}

void NameSet::Add(const char *name)
{
    size_t len = strlen(name);
    Add(name, len, NIDX_Hash(name, len));
}

void NameSet::Add(const char *name, size_t len, unsigned hash)
{
    if (OH_Full(entries.size(), slots.size()))
        OH_Grow(slots, SlotEmpty, [&](unsigned slot) { return entries[slot - 1].hash; });
    size_t i = Probe(name, len, hash);
    if (slots[i])
        return;
    // The offset is the pool's size before the name is appended, so this must precede the append.
    // Offsets are kept instead of pointers because the pool may move as it grows.
    entries.push_back({hash, static_cast<unsigned>(pool.size()), static_cast<unsigned>(len)});
    for (int k = 0; k < 2; k++) {
        unsigned b = SieveBit(hash, k);
        sieve[b / 64] |= uint64_t{1} << (b % 64);
    }
    // Copies the terminator too, so name[len] must be a NUL even for callers that pass the length.
    pool.append(name, len + 1);
    slots[i] = static_cast<unsigned>(entries.size());
}

void NameSet::Clear()
{
    // A set without entries has a zero sieve already, which spares the fill when unused sets are
    // cleared for each file.
    if (!entries.empty())
        std::fill(std::begin(sieve), std::end(sieve), uint64_t{0});
    pool.clear();
    entries.clear();
    std::fill(slots.begin(), slots.end(), 0u);
}

// The name is hashed once for the three looks.
static bool NAME_ViewKnows(KnownView &v, const char *name, size_t len, unsigned hash)
{
    if (NIDX_FindHashed(*v.copy, name, len, hash) || v.own.Has(name, len, hash))
        return true;
    if (!v.expected.Has(name, len, hash))
        return false;
    // The answer rests on an earlier file's scan, so it is recorded for NAME_AssumedLearned to
    // check against the live index.
    v.assumed.Add(name);
    return true;
}

bool NAME_AssumedLearned(const KnownView &v)
{
    for (const NameSet::Entry &e : v.assumed.entries)
        if (!NIDX_FindHashed(known.knownIdx, v.assumed.Name(e), e.len, e.hash))
            return false;
    return true;
}

__attribute__((always_inline)) static inline bool NAME_PeekHashed(KnownView *view, const char *name, size_t len, unsigned hash)
{
    if (view)
        return NAME_ViewKnows(*view, name, len, hash);
    return NIDX_FindHashed(known.knownIdx, name, len, hash) != nullptr;
}

bool NAME_Peek(KnownView *view, const char *name)
{
    size_t len = strlen(name);
    return NAME_PeekHashed(view, name, len, NIDX_Hash(name, len));
}

void NAME_NoteUnknown(KnownView *view, const char *name)
{
    // A view that is alone reads the live index, so its misses cannot go out of date and need no
    // note.
    if (view && !view->alone)
        view->unknown.Add(name);
}

bool NAME_KnownHashed(KnownView *view, const char *name, size_t len, unsigned hash)
{
    if (NAME_PeekHashed(view, name, len, hash))
        return true;
    if (view && !view->alone)
        view->unknown.Add(name, len, hash);
    return false;
}

bool NAME_Known(KnownView *view, const char *name)
{
    size_t len = strlen(name);
    return NAME_KnownHashed(view, name, len, NIDX_Hash(name, len));
}

bool NAME_KnownInBodyHashed(KnownView *view, const char *name, size_t len, unsigned hash)
{
    if (NAME_PeekHashed(view, name, len, hash))
        return true;
    if (view && !view->alone)
        view->inBody.Add(name, len, hash);
    return false;
}

void NAME_NoteStaleLine(KnownView *view)
{
    if (view)
        view->staleLine = true;
}

void NAME_Learn(KnownView *view, const char *name)
{
    size_t len = strlen(name);
    unsigned hash = NIDX_Hash(name, len);
    // For a view this look can itself record an assumption: an expected name is not added to own,
    // and the scan then depends on its really being learned.
    if (NAME_PeekHashed(view, name, len, hash))
        return;
    if (view) {
        view->own.Add(name);
        return;
    }
    const char *copy = CHK_Strdup(name);
    LogEntry e = {copy, static_cast<unsigned>(len), hash};
    // The index keeps the pointer, hence the copy. The mutex below covers only the log, not this
    // write, which is why workers look names up in their own copies.
    NIDX_EnterHashed(known.knownIdx, copy, len, e.hash);
    std::lock_guard<std::mutex> lk(known.logMutex);
    known.learnedLog.push_back(e);
}

// The entries logged from position from on; *to is where they end.
static std::vector<LogEntry> NAME_LogSince(size_t from, size_t *to)
{
    std::lock_guard<std::mutex> lk(known.logMutex);
    *to = known.learnedLog.size();
    // Returns a copy so that callers walk the entries without holding the mutex while more are
    // appended.
    return std::vector<LogEntry>(known.learnedLog.begin() + static_cast<std::ptrdiff_t>(from), known.learnedLog.end());
}

void NAME_StartLog()
{
    std::lock_guard<std::mutex> lk(known.logMutex);
    known.learnedLog.clear();
    known.logBase = known.knownIdx;
    // A new pass number makes every thread's copy start over from logBase. NAME_OpenView reads
    // both without the mutex, so no worker may be opening a view during this call.
    known.logPass++;
}

// A worker's copy of the known names, brought up to date from the log.
namespace {
struct KnownCopy {
    NameIndex idx;
    size_t synced = 0;   // entries of the log in idx
    unsigned pass = 0;   // the log they come from
};
thread_local KnownCopy knownCopy;
}

size_t NAME_OpenView(KnownView &v)
{
    size_t from = 0;
    if (v.alone) {
        v.copy = &known.knownIdx;
    } else {
        KnownCopy &c = knownCopy;
        if (c.pass != known.logPass) {
            // Positions in the previous pass's log mean nothing in the new one, so the copy is
            // replaced whole and read on from position 0.
            c.idx = known.logBase;
            c.synced = 0;
            c.pass = known.logPass;
        }
        // Only the tail is entered: with synced at 5 and 8 entries logged, entries 5 to 7 are
        // added and synced becomes 8, which is also the position returned.
        for (const LogEntry &e : NAME_LogSince(c.synced, &c.synced))
            NIDX_Enter(c.idx, e.name);
        v.copy = &c.idx;
        from = c.synced;
    }
    v.own.Clear();
    v.unknown.Clear();
    v.inBody.Clear();
    // Expected names are dropped here as well, so a caller has to fill them in after opening the
    // view.
    v.expected.Clear();
    v.assumed.Clear();
    v.staleLine = false;
    return from;
}

bool NAME_ViewStands(const KnownView &v, size_t &from)
{
    // Misses inside braces matter only once the file has registered a #define of a known name.
    bool body = v.staleLine && !v.inBody.Empty();
    if (v.unknown.Empty() && !body)
        return true;
    size_t to;
    for (const LogEntry &e : NAME_LogSince(from, &to))
        if (v.unknown.Has(e.name, e.len, e.hash) || (body && v.inBody.Has(e.name, e.len, e.hash)))
            return false;   // from stays: the scan does not stand, whoever asks again
    from = to;
    return true;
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
    // The list is taken over unsorted by any step here, so a keyword added to it must keep the
    // byte order that NAME_Search relies on.
    known.nameTbl.assign(std::begin(keywords), std::end(keywords));
    known.nameCnt = static_cast<int>(known.nameTbl.size());
    NIDX_Clear(known.knownIdx);
    // Starts at 1 to keep the empty string of entry 0 out of the index.
    for (int i = 1; i < known.nameCnt; i++)
        NIDX_Enter(known.knownIdx, known.nameTbl[i]);
}

// Binary search; on a miss *slot is the number of entries below the key.
static int NAME_Search(const char *const *tbl, int n, const char *key, int *slot)
{
    int lo = 0, hi = n;
    while (lo < hi) {
        // Takes the lower middle, which stays within lo to hi - 1. Looking for "bat" in "",
        // "auto", "break", "case": mid 1 gives lo = 2, mid 2 gives hi = 2, and the miss reports
        // slot 2, before "break".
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
    // Drops any spare elements past n, so that the vector's size and the count agree after the
    // insertion. The pointer s is stored as it is and must outlive the table.
    tbl.resize(n);
    tbl.insert(tbl.begin() + slot, s);
    n++;
    // Only the global table is mirrored in the index; inserting into another table leaves the
    // known names unchanged.
    if (&tbl == &known.nameTbl && s[0])
        NIDX_Enter(known.knownIdx, s);
    return 0;
}
