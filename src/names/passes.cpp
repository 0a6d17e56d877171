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
    SymRec holder = {};
    holder.left = treeRoot;
    LinkNode head = {};
    fileRecTail = &head;
    braceLvl = 0;
    passFlg = 0;
    SRC_Reset();
    while (SYM_Get()) {
        if (tokBuf[0] && (braceLvl == 0 || local))
            InsertNode(&holder, 0);
    }
    treeRoot = holder.left;
    fileRecTail = nullptr;
    CloseSource();
    return head.next;
}

static void AppendLink(LinkNode *&head, LinkNode *&tail, SymRec *rec)
{
    LinkNode *link = CHK_New<LinkNode>();
    link->rec = rec;
    if (tail)
        tail->next = link;
    else
        head = link;
    tail = link;
}

static void AddUse(SymRec *user, SymRec *used)
{
    if (dbgFlg)
        fprintf(msgFp, TXT_CALLS, ENC_Out(user->name), ENC_Out(used->name));
    AppendLink(user->callees, user->calleesTail, used);
    if (dbgFlg)
        fprintf(msgFp, TXT_CALLED_BY, ENC_Out(used->name), ENC_Out(user->name));
    AppendLink(used->callers, used->callersTail, user);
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
            continue;
        }
        SymRec *used = FindNode(treeRoot);
        if (used && current)
            AddUse(current, used);
    }
    CloseSource();
}
