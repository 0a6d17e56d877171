#include "names/passes.h"

#include <cstdio>

#include "decl/symbol.h"
#include "driver/check.h"
#include "driver/driver.h"
#include "driver/encoding.h"
#include "driver/options.h"
#include "driver/texts.h"
#include "names/tree.h"
#include "scan/preproc.h"
#include "scan/source.h"
#include "scan/token.h"

int passFlg;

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

void ReferenceFile()
{
    OpenSource();
    passFlg = 1;
    braceLvl = 0;
    varFlg = 1;
    SRC_Reset();
    SymRec *current = nullptr;
    while (SYM_Get()) {
        if (!tokBuf[0])
            continue;
        if (braceLvl == 0) {
            current = FindNode(treeRoot);
            // Its new uses may repeat, apart, records its earlier uses named.
            if (current && current->callees)
                current->reentered = true;
            continue;
        }
        SymRec *used = FindNode(treeRoot);
        if (used && current)
            AddUse(current, used);
    }
    CloseSource();
}
