#include "names/tree.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <vector>

#include "decl/nametbl.h"
#include "decl/symbol.h"
#include "base/instream.h"
#include "base/report_file.h"
#include "base/arena.h"
#include "base/encoding.h"
#include "base/fatal.h"
#include "base/jobs.h"
#include "base/settings.h"
#include "base/texts.h"
#include "names/passes.h"
#include "scan/token.h"

const char IN_BRACES_FILE[] = "----";
// It lives to the very end: worker threads may still read it while the
// program exits.
NameDb &nameDb = *new NameDb;

// Every record is entered in the name index too, so that the lookups of
// the reference pass need not walk the tree.
void TREE_Clear()
{
    nameDb = NameDb();
}

enum { GREW_NOT = 0, GREW_LEFT = 1, GREW_RIGHT = 2, CREATED = 3 };

static SymRec *&Slot(SymRec *node, int side) { return side == 0 ? node->left : node->right; }

// With --real: the name registered is a static function or variable of a
// source file (a header's statics are every including file's).
static bool DeclaredFileLocal(const Found &f, const RecordPlace &at)
{
    if (!at.real || !f.isStatic || f.kind == SymKind::MACRO)
        return false;
    size_t n = strlen(at.file);
    return n > 2 && at.file[n - 2] == '.' && (at.file[n - 1] == 'c' || at.file[n - 1] == 'C');
}

// The name's record, entered in the index.  Only its own shard of the
// index is touched.
static SymRec *MakeRecord(const Found &f, const RecordPlace &at)
{
    size_t len = f.len;
    unsigned hash = f.hash;
    SymRec *rec = CHK_New<SymRec>();
    rec->name = CHK_TextCopy(f.name, len);
    rec->nameLen = static_cast<unsigned short>(len);
    rec->nameAscii = ENC_IsAsciiBytes(rec->name, len);
    NIDX_EnterHashed(REC_Index(hash), rec->name, len, hash)->rec = rec;
    if (f.inBraces) {
        rec->file = IN_BRACES_FILE;
        return rec;
    }
    rec->file = at.file;
    rec->line = f.line;
    rec->kind = f.kind;
    rec->fileLocal = DeclaredFileLocal(f, at);
    return rec;
}

// A new record outside braces takes the region that begins before it, and
// its place in the file's list: both follow the order of the file.  Most
// take none, and their region stays 0 as it was made: the record, made on
// another thread, is not written then.
static void PlaceRecord(SymRec *rec, RecordPlace &at)
{
    if (at.regionLine != 0) {
        rec->region = at.regionLine;
        at.regionLine = 0;
    }
    if (nameDb.fileRecTail) {
        LinkNode *link = CHK_New<LinkNode>();
        link->rec = rec;
        nameDb.fileRecTail->next = link;
        nameDb.fileRecTail = link;
    }
}

static void NewRecord(SymRec *&slot, const Found &f, RecordPlace &at)
{
    nameDb.builtOrderValid = false;
    if (at.traced)
        fprintf(at.msgFp, TXT_TREE_ADD, ENC_Out(f.name));
    SymRec *rec = MakeRecord(f, at);
    slot = rec;
    nameDb.lastAdded = rec;
    if (!f.inBraces)
        PlaceRecord(rec, at);
}

static void TakeOver(SymRec *rec, const Found &f, const RecordPlace &at)
{
    AddDupNode(rec, rec->file, rec->line);
    rec->file = at.file;
    rec->line = f.line;
    rec->kind = f.kind;
}

// A name met again: a weak entry gives way, a function definition takes
// over what is not one, and anything else is a repeated definition, whose
// message is owed when this returns true.
static bool RepeatRecord(SymRec *rec, const Found &f, const RecordPlace &at)
{
    if (f.inBraces || at.reference)
        return false;
    // One declaration that is not a source file's static makes it the program's.
    if (!DeclaredFileLocal(f, at))
        rec->fileLocal = false;
    if (rec->line == 0 || rec->kind == SymKind::PROTOTYPE || rec->kind == SymKind::COMMENT) {
        TakeOver(rec, f, at);
        return false;
    }
    if (f.kind == SymKind::FUNCTION && rec->kind != SymKind::FUNCTION) {
        TakeOver(rec, f, at);
        return false;
    }
    AddDupNode(rec, at.file, f.line);
    // With --real a prototype after the definition (a header read after
    // the source) is a repeat the program means: no message.
    return !(at.real && f.kind == SymKind::PROTOTYPE && rec->kind == SymKind::FUNCTION);
}

static void WriteDuplicate(const Found &f, const RecordPlace &at)
{
    CHK_Printf(at.msgFp, TXT_DUPLICATE, ENC_Out(at.file), f.line, ENC_Out(f.name));
}

static void Repeated(SymRec *rec, const Found &f, RecordPlace &at)
{
    nameDb.lastAdded = nullptr;
    if (RepeatRecord(rec, f, at))
        WriteDuplicate(f, at);
}

[[noreturn]] static void AvlError() { FATAL_Throw(1, Fatal::STDOUT, "%s", TXT_AVL_ERROR); }

int InsertNode(SymRec *parent, int side, const Found &f, RecordPlace &at)
{
    if (!parent)
        return GREW_NOT;
    SymRec *&slot = Slot(parent, side);
    SymRec *node = slot;
    if (!node) {
        NewRecord(slot, f, at);
        return CREATED;
    }
    int d = strcmp(f.name, node->name);
    if (d == 0) {
        Repeated(node, f, at);
        return GREW_NOT;
    }
    int dir = d < 0 ? 0 : 1;
    int grew = d < 0 ? GREW_LEFT : GREW_RIGHT;
    int other = d < 0 ? GREW_RIGHT : GREW_LEFT;
    int r = InsertNode(node, dir, f, at);
    if (r == GREW_NOT)
        return GREW_NOT;
    if (node->balance == other) {
        node->balance = 0;
        return GREW_NOT;
    }
    if (node->balance == 0) {
        node->balance = grew;
        return grew;
    }
    SymRec *c = Slot(node, dir);
    if (r == grew) {
        // Single rotation: the child rises.
        Slot(node, dir) = Slot(c, 1 - dir);
        Slot(c, 1 - dir) = node;
        node->balance = c->balance = 0;
        slot = c;
        return GREW_NOT;
    }
    if (r == other) {
        // Double rotation: the child's inner child rises.
        SymRec *g = Slot(c, 1 - dir);
        slot = g;
        Slot(node, dir) = Slot(g, 1 - dir);
        Slot(c, 1 - dir) = Slot(g, dir);
        Slot(g, dir) = c;
        Slot(g, 1 - dir) = node;
        node->balance = c->balance = 0;
        if (g->balance == grew)
            node->balance = other;
        else if (g->balance == other)
            c->balance = grew;
        g->balance = 0;
        return GREW_NOT;
    }
    AvlError();
}

static void InsertName(const Found &f, RecordPlace &at)
{
    SymRec holder = {};
    holder.left = nameDb.treeRoot;
    InsertNode(&holder, 0, f, at);
    nameDb.treeRoot = holder.left;
}

// While the registration pass is spread over threads, a new record is
// only entered in the index and listed here: the walk down the tree would
// miss the cache at every level, one name after another on the thread
// that registers them.  TREE_Build makes the tree of them all at the end
// of the pass.
// The bucket of a name: its first two bytes, as strcmp orders them.
static unsigned short NameBucket(const char *name)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(name);
    return static_cast<unsigned short>(s[0] ? s[0] << 8 | s[1] : 0);
}

void TREE_Defer()
{
    nameDb.treeDeferred = true;
    nameDb.builtOrderValid = false;
}

static void Defer(SymRec *rec, unsigned hash)
{
    DeferredShard &d = nameDb.deferred[REC_Shard(hash)];
    d.recs.push_back(rec);
    d.keys.push_back(NameBucket(rec->name));
}

// A name met again is found through the index, as the walk down would
// find it; only a new name walks down the tree to its place.
void REC_Register(const Found &f, RecordPlace &at)
{
    if (nameDb.treeDeferred) {
        // Both halves at once, as the threads that make the records do.
        REC_Finish(REC_MakeOrRepeat(f, at), f, at);
        return;
    }
    const NameIndex::Slot *s = NIDX_FindHashed(REC_Index(f.hash), f.name, f.len, f.hash);
    if (s)
        Repeated(static_cast<SymRec *>(s->rec), f, at);
    else
        InsertName(f, at);
}

RecordNote REC_MakeOrRepeat(const Found &f, const RecordPlace &at)
{
    const NameIndex::Slot *s = NIDX_FindHashed(REC_Index(f.hash), f.name, f.len, f.hash);
    if (s) {
        SymRec *rec = static_cast<SymRec *>(s->rec);
        return {rec, RepeatRecord(rec, f, at) ? RecordNote::DUPLICATE : RecordNote::NONE};
    }
    SymRec *rec = MakeRecord(f, at);
    Defer(rec, f.hash);
    return {rec, f.inBraces ? RecordNote::NONE : RecordNote::PLACE};
}

void REC_Finish(const RecordNote &note, const Found &f, RecordPlace &at)
{
    if (note.deed == RecordNote::PLACE)
        PlaceRecord(note.rec, at);
    else if (note.deed == RecordNote::DUPLICATE)
        WriteDuplicate(f, at);
}

void REC_NoteMacro(SymRec *rec, const char *macro)
{
    if (!rec->comment)
        rec->comment = CHK_TextCopy(macro, strlen(macro));
}

static bool NameLess(const SymRec *a, const SymRec *b) { return strcmp(a->name, b->name) < 0; }

static void ListTree(SymRec *rec, std::vector<SymRec *> &out)
{
    if (!rec)
        return;
    ListTree(rec->left, out);
    out.push_back(rec);
    ListTree(rec->right, out);
}

// Names in byte order, first by their buckets (keys, made with the
// records), then each bucket on its own, on the worker threads.
static void SortByName(std::vector<SymRec *> &recs, const std::vector<unsigned short> &keys)
{
    if (recs.size() < 4096) {
        std::sort(recs.begin(), recs.end(), NameLess);
        return;
    }
    std::vector<size_t> start(65537, 0);
    for (unsigned short k : keys)
        start[k + 1]++;
    for (size_t b = 1; b < start.size(); b++)
        start[b] += start[b - 1];
    std::vector<SymRec *> sorted(recs.size());
    std::vector<size_t> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < recs.size(); i++)
        sorted[fill[keys[i]]++] = recs[i];
    // Runs of whole buckets of about equal size.
    std::vector<size_t> cut = {0};
    size_t step = std::max<size_t>(recs.size() / 256 + 1, 4096);
    for (size_t b = 1; b <= 65536; b++)
        if (start[b] - start[cut.back()] >= step || b == 65536)
            cut.push_back(b);
    JOB_Run(static_cast<int>(cut.size() - 1),
            [&](int i) {
                for (size_t b = cut[i]; b < cut[i + 1]; b++)
                    std::sort(sorted.begin() + start[b], sorted.begin() + start[b + 1], NameLess);
            },
            [](int) {});
    recs.swap(sorted);
}

// A balanced tree of sorted records, with the balance marks of an AVL
// tree; returns its root and sets height.
static SymRec *BuildBalanced(SymRec **recs, size_t n, int &height)
{
    if (n == 0) {
        height = 0;
        return nullptr;
    }
    size_t mid = n / 2;
    int hl, hr;
    SymRec *root = recs[mid];
    root->left = BuildBalanced(recs, mid, hl);
    root->right = BuildBalanced(recs + mid + 1, n - mid - 1, hr);
    root->balance = hl > hr ? GREW_LEFT : hr > hl ? GREW_RIGHT : GREW_NOT;
    height = (hl > hr ? hl : hr) + 1;
    return root;
}

void TREE_Build()
{
    nameDb.treeDeferred = false;
    std::vector<SymRec *> recs;
    std::vector<unsigned short> keys;
    for (int k = 0; k < REC_SHARDS; k++) {
        DeferredShard &d = nameDb.deferred[k];
        recs.insert(recs.end(), d.recs.begin(), d.recs.end());
        keys.insert(keys.end(), d.keys.begin(), d.keys.end());
        std::vector<SymRec *>().swap(d.recs);
        std::vector<unsigned short>().swap(d.keys);
    }
    if (recs.empty())
        return;
    SortByName(recs, keys);
    std::vector<unsigned short>().swap(keys);
    std::vector<SymRec *> had, all;
    ListTree(nameDb.treeRoot, had);
    all.reserve(had.size() + recs.size());
    std::merge(had.begin(), had.end(), recs.begin(), recs.end(), std::back_inserter(all), NameLess);
    std::vector<SymRec *>().swap(recs);
    int height;
    nameDb.treeRoot = BuildBalanced(all.data(), all.size(), height);
    nameDb.builtOrder.swap(all);
    nameDb.builtOrderValid = true;
}

void TREE_List(SymRec *root, std::vector<SymRec *> &out)
{
    if (root == nameDb.treeRoot && nameDb.builtOrderValid) {
        out = nameDb.builtOrder;
        return;
    }
    out.clear();
    ListTree(root, out);
}

static SymRec *TREE_LookupHashed(std::string_view name, unsigned hash)
{
    const NameIndex::Slot *s = NIDX_FindHashed(REC_Index(hash), name.data(), name.size(), hash);
    return s ? static_cast<SymRec *>(s->rec) : nullptr;
}

SymRec *TREE_Lookup(std::string_view name) { return TREE_LookupHashed(name, NIDX_Hash(name.data(), name.size())); }

SymRec *TREE_Find(std::string_view name, unsigned hash, FILE *notFoundTo)
{
    if (SymRec *rec = TREE_LookupHashed(name, hash))
        return rec;
    if (notFoundTo)
        fprintf(notFoundTo, TXT_NOT_FOUND, ENC_Out(std::string(name).c_str()));
    return nullptr;
}

SymRec *TREE_Find(std::string_view name, FILE *notFoundTo)
{
    return TREE_Find(name, NIDX_Hash(name.data(), name.size()), notFoundTo);
}

DupNode *AddDupNode(SymRec *rec, const char *file, int line)
{
    DupNode *dup = CHK_New<DupNode>();
    dup->file = file;
    dup->line = line;
    dup->next = rec->dups;
    rec->dups = dup;
    return dup;
}
