// Name records and the height-balanced name tree.
#pragma once
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "decl/macros.h"
#include "decl/nametbl.h"
#include "names/pointers.h"
#include "base/settings.h"
#include "decl/recognizer.h"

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

void TREE_Clear();   // a fresh NameDb, and its name index emptied

// Where the names registered are met: the file and how the run reads it.
struct RecordPlace {
    const char *file = nullptr;   // as given
    bool real = false;            // --real: a source file's statics are its own
    bool reference = false;       // met by the reference pass: a name met again is left as it is
    bool traced = false;          // -D: each new record is told
    FILE *msgFp = nullptr;        // where traces and repeated definitions are told
    // The line at which the piece of the file that the next record placed
    // begins (0: the last one placed began it).
    int regionLine = 0;
};
// A name found in the file at: a new record of it made and placed in its
// file and region, or the name met again taken (a repeated definition
// told).
void REC_Register(const Found &f, RecordPlace &at);
// The walk down the tree below parent's side that REC_Register takes for
// a name the index does not hold: how the subtree grew.
int InsertNode(SymRec *parent, int side, const Found &f, RecordPlace &at);
// The same in two halves, when the records of a file are made on several
// threads.  REC_MakeOrRepeat, on the thread of the name's index shard,
// makes the record or takes the name met again, and notes what is left:
// REC_Finish, on one thread in file order, places a new record in its
// file and region or writes the repeated definition's message.
struct RecordNote {
    SymRec *rec;
    enum Deed : unsigned char { NONE, PLACE, DUPLICATE } deed;
};
RecordNote REC_MakeOrRepeat(const Found &f, const RecordPlace &at);
void REC_Finish(const RecordNote &note, const Found &f, RecordPlace &at);
// With --real, a new record made by a macro's expansion names the macro
// in its comment (a comment of its own stays).
void REC_NoteMacro(SymRec *rec, const char *macro);
// From TREE_Defer on, new records are left out of the tree; TREE_Build
// puts every one in its place (the same order as one by one).
void TREE_Defer();
void TREE_Build();
// The records of the tree at root, in name order.
void TREE_List(SymRec *root, std::vector<SymRec *> &out);
// The record of name, or null (told to notFoundTo unless it is null):
// found through the index, which holds every record of the tree.
SymRec *TREE_Find(std::string_view name, FILE *notFoundTo);
SymRec *TREE_Find(std::string_view name, unsigned hash, FILE *notFoundTo);   // hash: NIDX_Hash of name
// Where a lookup that finds nothing is told: with -D and progress shown.
inline FILE *TREE_NotFoundTo(const Settings &s, FILE *msgFp) { return s.dbgFlg && s.progFlg ? msgFp : nullptr; }
// The same, untraced: a lookup the traces have told already.
SymRec *TREE_Lookup(std::string_view name);
DupNode *AddDupNode(SymRec *rec, const char *file, int line);
