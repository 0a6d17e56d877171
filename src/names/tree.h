// Name records and the height-balanced name tree.
#pragma once
#include <cstddef>
#include <vector>

struct SymRec;

struct LinkNode {
    SymRec *rec;
    LinkNode *next;
    bool last;   // no later node of its list names the same record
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
    int kind;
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
extern std::vector<PieceHead> &calleePieces;
extern std::vector<PieceHead> &callerPieces;

extern SymRec *treeRoot;   // the name tree
extern SymRec *&lastAdded;
extern LinkNode *&fileRecTail;
extern const char IN_BRACES_FILE[];   // "----"

int InsertNode(SymRec *parent, int side);
void TREE_Clear();   // an empty tree, and its name index emptied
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
// From TREE_Defer on, new records are left out of the tree; TREE_Build
// puts every one in its place (the same order as one by one).
void TREE_Defer();
void TREE_Build();
// The records of the tree at root, in name order.
void TREE_List(SymRec *root, std::vector<SymRec *> &out);
SymRec *FindNode(SymRec *rec);
DupNode *AddDupNode(SymRec *rec, const char *file, int line);
