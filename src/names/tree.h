// Name records and the height-balanced name tree.
#pragma once
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "decl/macros.h"
#include "decl/nametbl.h"
#include "names/pointers.h"
#include "scan/scan_state.h"

struct SymRec;

struct LinkNode {
    SymRec *rec;
    LinkNode *next;
    bool last;   // no later node of its list names the same record
    bool ref;    // --real: the use only names the record, it does not call it
    bool ptr;    // --real: a call through a pointer (names/pointers.h), where no direct call links the two
};

struct DupNode {
    const char *file;
    int line;
    DupNode *next;
};

struct SymRec {
    SymRec *left;
    SymRec *right;
    int balance;          // 0 even, 1 left higher, 2 right higher
    const char *name;
    const char *file;     // the FileNode's own name pointer, "----", or null
    unsigned short nameLen;   // name's bytes (0 where unset: ask strlen)
    bool nameAscii;           // ... all ASCII: written as they are
    SymKind kind;
    int region;
    int line;
    int seq;
    int group;
    LinkNode *callees;
    LinkNode *callers;
    DupNode *dups;
    const char *comment;
    // Tails of the two link lists, so that appending never walks them.
    LinkNode *calleesTail;
    LinkNode *callersTail;
    // Kept up as the reference pass links the uses, and completed once
    // before the reports, which must stay linear in the number of links
    // however often a name is used.
    bool crossFile;
    int otherCallers;     // distinct callers besides itself: 0, 1, or 2 for more
    SymRec *soleCaller;   // the one when otherCallers is 1
    LinkNode *lastUse;    // its newest node in a callee list ...
    SymRec *lastUser;     // ... and whose list that is
    bool reentered;       // current again after it had used names
    // --real: every declaration of it is static in a source file, so that
    // it is seen there only.
    bool fileLocal;
    bool callersMixed;    // its callers list may repeat a user apart
    int callerCnt;        // nodes in callers ...
    int calleeCnt;        // ... and in callees
    int weight;           // the lines its entry may take, for sharing out the reports
    const struct LinkChunks *chunks;   // its long lists cut in pieces, for the same
};

// Long link lists are written in pieces of LINK_CHUNK nodes on several
// threads.  The nodes that begin the second and later pieces are noted as
// the lists grow (the first is the list's own), in list order per record.
constexpr int LINK_CHUNK = 4096;
struct PieceHead {
    SymRec *rec;
    const LinkNode *node;
};

// While the registration pass is spread over threads, a new record is
// only entered in the index and listed by the shard that made it: the walk
// down the tree would miss the cache at every level, one name after
// another on the thread that registers them.  TREE_Build makes the tree of
// them all at the end of the pass.
// The record index is cut in shards by the top bits of a name's hash, so
// that the records of a file can be made on several threads at once, each
// for the names of its own shard.
constexpr int REC_SHARD_BITS = 2;
constexpr int REC_SHARDS = 1 << REC_SHARD_BITS;
inline int REC_Shard(unsigned hash) { return static_cast<int>(hash >> (32 - REC_SHARD_BITS)); }

struct DeferredShard {
    std::vector<SymRec *> recs;
    std::vector<unsigned short> keys;   // their first two bytes
};

// A place where the reference pass linked a use (--db).
struct UseSite {
    SymRec *user;
    SymRec *used;
    const char *file;   // the FileNode's name
    int line;
    bool ref;           // --real: only named, not called
};

// The names of the run: the records in their tree, and what registration
// keeps between one name and the next.  The passes fill it; the reports
// read it.
struct NameDb {
    // Written for every name registered, while the workers read the flags
    // and tables about them: a cache line of their own.
    alignas(64) SymRec *lastAdded = nullptr;   // made or met by the last registration
    LinkNode *fileRecTail = nullptr;           // where the file's next record is listed
    bool builtOrderValid = false;              // builtOrder is the tree's

    alignas(64) SymRec *treeRoot = nullptr;    // the name tree
    NameIndex recIdx[REC_SHARDS];              // every record by its name, so that lookups need not walk the tree
    bool treeDeferred = false;                 // new records wait for TREE_Build
    DeferredShard deferred[REC_SHARDS];
    // The records in name order as TREE_Build left them, while the tree
    // has not changed since.
    std::vector<SymRec *> builtOrder;
    std::vector<PieceHead> calleePieces;
    std::vector<PieceHead> callerPieces;
    // The use sites, kept only when asked for.
    bool keepUses = false;
    std::vector<UseSite> uses;
    // With --real, the macros of every input, gathered before the passes.
    std::unique_ptr<MacroTable> macros;
    // With --real, the calls through pointers the reference pass found.
    PointerCalls pointers;
};
extern NameDb &nameDb;
inline NameIndex &REC_Index(unsigned hash) { return nameDb.recIdx[REC_Shard(hash)]; }

extern const char IN_BRACES_FILE[];   // "----"

int InsertNode(SymRec *parent, int side);
void TREE_Clear();   // a fresh NameDb, and its name index emptied
void InsertName();   // tokBuf into the tree at treeRoot
void RegisterName(); // the same, through the index for a name met again
void RegisterHashed(size_t len, unsigned hash);   // ... with tokBuf's length and NIDX_Hash
// The same in two halves, when the records of a file are made on several
// threads.  REC_MakeOrRepeat, on the thread of the name's index shard and
// with the thread's scan state set as for RegisterHashed, makes the record
// or takes the name met again, and notes what is left: REC_Finish, on one
// thread in file order, places a new record in its file and region or
// writes the repeated definition's message.
struct RecordNote {
    SymRec *rec;
    enum Deed : unsigned char { NONE, PLACE, DUPLICATE } deed;
};
RecordNote REC_MakeOrRepeat(size_t len, unsigned hash);
void REC_Finish(const RecordNote &note, const char *name);
// With --real, a new record made by a macro's expansion names the macro
// in its comment (a comment of its own stays).
void REC_NoteMacro(SymRec *rec, const char *macro);
// From TREE_Defer on, new records are left out of the tree; TREE_Build
// puts every one in its place (the same order as one by one).
void TREE_Defer();
void TREE_Build();
// The records of the tree at root, in name order.
void TREE_List(SymRec *root, std::vector<SymRec *> &out);
// The record of name, or null (traced with -D): found through the index,
// which holds every record of the tree.
SymRec *TREE_Find(std::string_view name);
SymRec *TREE_Find(std::string_view name, unsigned hash);   // hash: NIDX_Hash of name
// The same, untraced: a lookup the traces have told already.
SymRec *TREE_Lookup(std::string_view name);
DupNode *AddDupNode(SymRec *rec, const char *file, int line);
