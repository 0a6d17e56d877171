#include "names/passes.h"

#include <cstdio>
#include <vector>

#include "decl/symbol.h"
#include "driver/check.h"
#include "driver/driver.h"
#include "driver/encoding.h"
#include "driver/jobs.h"
#include "driver/options.h"
#include "driver/texts.h"
#include "names/tree.h"
#include "scan/preproc.h"
#include "scan/source.h"
#include "scan/token.h"

PER_THREAD int passFlg;

static void OpenSource()
{
    inFp = CHK_Open(curFile);
}

static void CloseSource()
{
    IN_Close(inFp);
    inFp = nullptr;
}

LinkNode *RegisterFile(int local)
{
    OpenSource();
    LinkNode head = {};
    fileRecTail = &head;
    braceLvl = 0;
    passFlg = 0;
    SRC_Reset();
    while (SYM_Get()) {
        if (tokBuf[0] && (braceLvl == 0 || local))
            RegisterName();
    }
    fileRecTail = nullptr;
    CloseSource();
    return head.next;
}

static LinkNode *AppendLink(LinkNode *&head, LinkNode *&tail, SymRec *rec)
{
    LinkNode *link = CHK_New<LinkNode>();
    link->rec = rec;
    link->last = true;
    if (tail)
        tail->next = link;
    else
        head = link;
    tail = link;
    return link;
}

// What the reports need to know of the links is kept up here, while both
// records are at hand, rather than found again by walking every list.
// A node stays "last" until a later node of its list names the same
// record.  In a callee list the newest node of each used record is
// remembered; in a callers list the uses of one user stand together,
// unless that user is current a second time (see ReferenceFile), and
// such lists are marked again in full before the reports.
static void NoteUse(SymRec *user, SymRec *used, LinkNode *calleeNode, LinkNode *prevCaller)
{
    if (used->lastUser == user && used->lastUse)
        used->lastUse->last = false;
    used->lastUse = calleeNode;
    used->lastUser = user;
    if (prevCaller && prevCaller->rec == user)
        prevCaller->last = false;
    if (user->reentered)
        used->callersMixed = true;
    if (user->file != used->file)
        used->crossFile = true;
    if (user != used) {
        if (used->otherCallers == 0) {
            used->soleCaller = user;
            used->otherCallers = 1;
        } else if (used->soleCaller != user) {
            used->otherCallers = 2;
        }
    }
}

static void AddUse(SymRec *user, SymRec *used)
{
    if (dbgFlg)
        fprintf(msgFp, TXT_CALLS, ENC_Out(user->name), ENC_Out(used->name));
    LinkNode *calleeNode = AppendLink(user->callees, user->calleesTail, used);
    if (dbgFlg)
        fprintf(msgFp, TXT_CALLED_BY, ENC_Out(used->name), ENC_Out(user->name));
    LinkNode *prevCaller = used->callersTail;
    AppendLink(used->callers, used->callersTail, user);
    NoteUse(user, used, calleeNode, prevCaller);
}

// A record met at top level becomes the user of what follows.
static void TakeUser(SymRec *&current, SymRec *rec)
{
    current = rec;
    // Its new uses may repeat, apart, records its earlier uses named.
    if (current->callees)
        current->reentered = true;
}

// The scan of the reference pass over curFile.  It reads the records and
// the name tables only: found(rec, top) hands on, in file order, each
// record met at top level and each record used below a known user.
template <class Found> static void ReferenceScan(Found found)
{
    OpenSource();
    passFlg = 1;
    braceLvl = 0;
    SRC_Reset();
    bool haveUser = false;
    while (SYM_Get()) {
        if (!tokBuf[0])
            continue;
        SymRec *rec = FindNode(treeRoot);
        if (braceLvl == 0)
            haveUser = rec != nullptr;
        else if (!haveUser)
            continue;
        if (rec)
            found(rec, braceLvl == 0);
    }
    CloseSource();
}

void ReferenceFile()
{
    varFlg = 1;
    SymRec *current = nullptr;
    ReferenceScan([&](SymRec *rec, bool top) {
        if (top)
            TakeUser(current, rec);
        else
            AddUse(current, rec);
    });
}

namespace {
// What a worker's reference scan found in one file.
struct FoundRec {
    SymRec *rec;
    bool top;
};
}

// The files are read on worker threads and their findings linked here in
// file order, which gives the same lists as reading them one by one.  The
// -D traces are written as the scan goes, so with -D the files are read
// in turn.
static void ReferenceProgress()
{
    if (progFlg)
        fprintf(msgFp, TXT_REF_START, ENC_Out(curFile));
}

void ReferenceFiles(FileNode *files)
{
    if (dbgFlg) {
        for (FileNode *f = files; f; f = f->next) {
            curFile = f->name;
            ReferenceProgress();
            ReferenceFile();
        }
        return;
    }
    varFlg = 1;
    std::vector<FileNode *> list;
    for (FileNode *f = files; f; f = f->next)
        list.push_back(f);
    std::vector<std::vector<FoundRec>> found(list.size());
    JOB_Run(static_cast<int>(list.size()),
            [&](int i) {
                curFile = list[i]->name;
                std::vector<FoundRec> &out = found[i];
                ReferenceScan([&](SymRec *rec, bool top) { out.push_back({rec, top}); });
            },
            [&](int i) {
                curFile = list[i]->name;
                ReferenceProgress();
                SymRec *current = nullptr;
                for (const FoundRec &f : found[i]) {
                    if (f.top)
                        TakeUser(current, f.rec);
                    else
                        AddUse(current, f.rec);
                }
                std::vector<FoundRec>().swap(found[i]);
            });
}
