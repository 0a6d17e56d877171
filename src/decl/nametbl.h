// Names that are never reported: the sorted table of keywords and @word
// words (in byte order; entry 0 is the empty string), and the type names
// and tags the scan learns.
#pragma once
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <string>
#include <mutex>
#include <vector>

#include "base/per_thread.h"

struct KnownView;

// A hash index over names.  Two of them answer the lookups of the scan:
// knownIdx holds the names that are never reported (keywords, @word words,
// type names and tags), few and looked up for every name met, so it stays
// small and warm; recIdx finds the record of a name without walking the
// tree.  The sorted table and the name tree keep the order the reports
// walk.
struct NameIndex {
    struct Slot {
        unsigned hash;
        unsigned len;
        const char *key;   // null: empty slot
        void *rec;         // recIdx: the name's record
    };
    std::vector<Slot> slots;
    size_t used = 0;
};


// A name's hash: eight bytes at a time, and inline, since the scan hashes
// every name it meets and a byte-serial hash would cost more than the
// lookup itself.  The last bytes are read without a call: most names are
// short.  (NIDX_Tail: those last 1 to 7 bytes as one zero-padded word.)
inline uint64_t NIDX_Tail(const char *key, size_t len)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(key);
    if (len >= 4) {
        uint32_t lo, hi;
        memcpy(&lo, s, 4);
        memcpy(&hi, s + len - 4, 4);
        return lo | (static_cast<uint64_t>(hi) >> (8 * (8 - len))) << 32;
    }
    return static_cast<uint64_t>(s[0]) | static_cast<uint64_t>(s[len >> 1]) << (8 * (len >> 1))
           | static_cast<uint64_t>(s[len - 1]) << (8 * (len - 1));
}

inline unsigned NIDX_Hash(const char *key, size_t len)
{
    const uint64_t k = 0x9E3779B97F4A7C15ull;
    uint64_t h = len * k;
    for (; len >= 8; key += 8, len -= 8) {
        uint64_t w;
        memcpy(&w, key, 8);
        h = (h ^ w) * k;
        h ^= h >> 32;
    }
    if (len > 0)
        h = (h ^ NIDX_Tail(key, len)) * k;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<unsigned>(h ^ (h >> 32));
}

const NameIndex::Slot *NIDX_Find(const NameIndex &idx, const char *key);
// The same with the key's hash, made beforehand with NIDX_Hash, so that the
// slot can be asked for ahead of the lookup with NIDX_Prefetch.
const NameIndex::Slot *NIDX_FindHashed(const NameIndex &idx, const char *key, size_t len, unsigned hash);
inline void NIDX_Prefetch(const NameIndex &idx, unsigned hash)
{
    if (!idx.slots.empty())
        __builtin_prefetch(&idx.slots[hash & (idx.slots.size() - 1)]);
}
// The entry of key, made when there is none (key must then outlive it).
NameIndex::Slot *NIDX_Enter(NameIndex &idx, const char *key);
NameIndex::Slot *NIDX_EnterHashed(NameIndex &idx, const char *key, size_t len, unsigned hash);
void NIDX_Clear(NameIndex &idx);

// The table grows without limit for type names and tags; @word words are
// taken only while it holds fewer than this many entries.
constexpr int NAME_WORD_MAX = 128;

// The names that are never reported, and the log of those learned, for
// the views of the scans done ahead.
struct KnownNames {
    std::vector<const char *> nameTbl;   // sorted keywords and @word words
    int nameCnt = 0;
    NameIndex knownIdx;                  // nameTbl's names and every one learned
    struct LogEntry {
        const char *name;
        unsigned len, hash;
    };
    std::vector<LogEntry> learnedLog;    // learned since NAME_StartLog, in order
    std::mutex logMutex;
    unsigned logPass = 0;
    NameIndex logBase;                   // knownIdx when the log started
};
// Never destroyed: the names it holds stay reachable to the end of the
// run, and a worker may still read them while the run ends.
extern KnownNames &known;

void NAME_Init();
int NAME_Find(const char *const *tbl, int n, const char *key);
inline int NAME_Find(const std::vector<const char *> &tbl, int n, const char *key)
{
    return NAME_Find(tbl.data(), n, key);
}
int NAME_Insert(std::vector<const char *> &tbl, int &n, const char *s);
// Whether a non-empty name is never reported: one of nameTbl or learned.
bool NAME_Known(KnownView *view, const char *name);
// The same with the name's length and NIDX_Hash, as the scan has them.
bool NAME_KnownHashed(KnownView *view, const char *name, size_t len, unsigned hash);
// The same, for a lookup inside braces (see KnownView).
bool NAME_KnownInBodyHashed(KnownView *view, const char *name, size_t len, unsigned hash);
// The same, with no note: for a caller that notes it only when it matters.
bool NAME_Peek(KnownView *view, const char *name);   // view: null for the known names themselves
void NAME_NoteUnknown(KnownView *view, const char *name);
void NAME_NoteStaleLine(KnownView *view);   // a #define of a known name is registered
// A type name or tag met by the scan joins the known names (a copy is
// kept); nameTbl itself, with its @word limit, is complete before the scan.
void NAME_Learn(KnownView *view, const char *name);   // view: see NAME_Peek

// A set of names kept in one buffer of its own, in the order added: a set
// per file is filled, cleared and used again many times.
struct NameSet {
    struct Entry {
        unsigned hash, off, len;
    };
    std::string pool;               // the names, each with its NUL
    std::vector<Entry> entries;     // in the order added
    std::vector<unsigned> slots;    // index in entries + 1; 0: empty
    // Two bits of each name's hash: most names asked for are not in the
    // set, and a name with a bit clear is known not to be at one look.
    static constexpr unsigned SIEVE_BITS = 4096;
    uint64_t sieve[SIEVE_BITS / 64] = {};

    const char *Name(const Entry &e) const { return pool.data() + e.off; }
    bool Empty() const { return entries.empty(); }
    bool Has(const char *name, size_t len, unsigned hash) const;
    bool Has(const char *name) const;
    void Add(const char *name);   // when not there yet
    void Add(const char *name, size_t len, unsigned hash);   // hash: NIDX_Hash
    void Clear();

private:
    size_t Probe(const char *name, size_t len, unsigned hash) const;
};

// The registration pass may scan a file on a worker before the files in
// front of it are done.  There the known names are seen through a view: a
// copy of those learned so far, the names the file learns itself, and a
// note of every name taken for unknown.  When the main thread comes to the
// file, the scan stands if no name learned meanwhile is among those.
//
// Only lookups whose answer steers the scan are noted.  Learning needs no
// note: a name learned is known after, whether or not it was before.  A
// name inside braces, in a registration pass without -A and --lenient,
// steers nothing but the line that a later #define of a known name is
// registered with; those are noted apart and count only when that happens.
struct KnownView {
    // A scan done in turn learns nothing meanwhile from anyone else: it
    // sees the known names themselves, and notes nothing.
    bool alone = false;
    const NameIndex *copy = nullptr;   // the thread's copy (alone: knownIdx); keys owned by the main thread
    NameSet own;                       // learned by the file, in order
    NameSet unknown;                   // taken for unknown
    NameSet inBody;                    // taken for unknown inside braces
    bool staleLine = false;            // a #define of a known name was registered
    // Names that the files before it, scanned and not registered yet, will
    // learn if their scans stand, and those the scan took for known only so.
    NameSet expected;
    NameSet assumed;
};

void NAME_StartLog();   // names learned from now on are logged, in order
// Brings the view up to date for a new file; returns the log position.
size_t NAME_OpenView(KnownView &v);
// Whether no name logged from position from on was taken for unknown;
// when so, from moves to the end of the log, so that the next check looks
// only at what was logged since.
bool NAME_ViewStands(const KnownView &v, size_t &from);
// On the main thread, when the files before have been registered: whether
// every name the scan took for known because it was expected was learned.
bool NAME_AssumedLearned(const KnownView &v);
