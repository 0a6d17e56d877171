#include "report/calltree.h"

#include <cstdio>
#include <pthread.h>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/encoding.h"
#include "base/fatal.h"
#include "base/jobs.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/primitives.h"
#include "scan/token.h"

// Level k of reports.treePrefix owns the three bytes from 3k: "|--" at its
// own node, then "|  " while siblings follow below it, or blanks after the
// last one.

static void SetSegment(int level, const char *seg)
{
    size_t need = 3 * static_cast<size_t>(level + 1);
    if (reports.treePrefix.size() < need)
        reports.treePrefix.resize(need, ' ');
    reports.treePrefix.replace(3 * static_cast<size_t>(level), 3, seg);
}

static bool SegmentIs(int level, const char *seg)
{
    return reports.treePrefix.compare(3 * static_cast<size_t>(level), 3, seg) == 0;
}

// Levels 1 to k; level 0, the root's, is never written.
static void WritePrefix(int level)
{
    OUT_Put(reports.treePrefix.data() + 3, 3 * static_cast<size_t>(level));
}

int LaterRootGroup(const char *name)
{
    int a = reports.groupCnt;
    for (int i = reports.rootIdx + 1; i < reports.input->rootCnt; i++) {
        const char *text = reports.input->rootTbl[i];
        bool plus = text[0] == '+';
        if (plus)
            text++;
        else
            a++;
        if (strcmp(text, name) == 0)
            return plus ? -a : a;
    }
    return 0;
}

void WriteTreeNode(LinkNode *link, int level)
{
    SymRec *r = link->rec;
    // A record without definition line is never numbered nor expanded,
    // except as a root.
    bool numbered = r->line != 0 ? r->group != 0 : true;
    bool hidden = reports.settings->funcOnlyFlg && (r->kind == SymKind::VARIABLE || r->kind == SymKind::MACRO) && !r->callees;
    if (!numbered && level > 0) {
        int g = LaterRootGroup(r->name);
        if (g != 0) {
            r->group = g > 0 ? g : -g;
            r->seq = g > 0 ? 0 : -1;
            numbered = true;
        }
    }
    if (level == 0)
        numbered = false;
    if (!hidden)
        WriteFileColumn(r->file, r->line);
    if (!numbered) {
        r->group = reports.groupCnt;
        r->seq = reports.seqNo++;
    }
    if (!hidden) {
        if (!numbered)
            WriteSeqField(r->group, r->seq);
        else
            WriteBlanks(8);
        if (level >= reports.settings->treeDepthMax) {
            OUT_Drain();   // the partial line stays in the report
            FATAL_Throw(1, Fatal::MESSAGES, "%s", TXT_TREE_TOO_DEEP);
        }
        SetSegment(level, "|--");
        if (level >= 1)
            WritePrefix(level);
        WriteTreeLine(r->name, r->kind, numbered ? r->group : 0, r->seq, 6 + 3 * level,
                      IsCrossFile(r), r->dups != nullptr, r->comment);
    }
    if (numbered)
        return;
    if (!hidden)
        SetSegment(level, link->next ? "|  " : "   ");
    for (LinkNode *c = r->callees; c; c = c->next)
        if (reports.settings->allCallFlg || IsLastLink(c))
            WriteTreeNode(c, level + 1);
    if (reports.settings->blankFlg && !hidden && SegmentIs(level, "|  ")) {
        WriteBlanks(reports.settings->fileColW + 17);
        WritePrefix(level);
        OUT_Char('\n');
    }
}

// An end met on the deep thread is carried back to the caller's.
static void *WriteCallTreeThread(void *end)
{
    *static_cast<JobEnd *>(end) = JOB_Guarded(WriteCallTree);
    return nullptr;
}

// The tree is written by recursion, a frame a level; --max-depth may ask
// for more levels than the main stack holds, so the deep case runs on a
// thread with a stack of its own.
void WriteCallTreeDeep()
{
    if (reports.settings->treeDepthMax <= TREE_DEPTH_DEFAULT) {
        WriteCallTree();
        return;
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, (16u << 20) + static_cast<size_t>(reports.settings->treeDepthMax) * 1024);
    pthread_t thread;
    JobEnd end;
    if (pthread_create(&thread, &attr, WriteCallTreeThread, &end) != 0)
        CHK_NoMemory();
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    if (end)
        throw *end;
}

void WriteCallTree()
{
    OUT_Str(TXT_TREE_HEADING);
    reports.groupCnt = 0;
    for (reports.rootIdx = 0; reports.rootIdx < reports.input->rootCnt; reports.rootIdx++) {
        const char *entry = reports.input->rootTbl[reports.rootIdx];
        const char *name = entry[0] == '+' ? entry + 1 : entry;
        // A "+" entry continues the open group; with none open yet it
        // opens one, since group 0 would mean "never numbered".
        if (entry[0] == '+' && reports.groupCnt > 0) {
            if (reports.settings->blankFlg)
                OUT_Char('\n');
        } else {
            reports.seqNo = 0;
            OUT_Format(TXT_GROUP_HEADER, reports.groupCnt + 1, ENC_Out(reports.input->GroupTitle(reports.groupCnt)));
            reports.groupCnt++;
        }
        // A root is looked up as a name of the sources: cut as the token
        // reader cuts them.
        std::string key(name, strnlen(name, TOK_MAX));
        OUT_Drain();   // the lookup and its message may go to the same stream
        SymRec *r = TREE_Find(key);
        if (!r) {
            fprintf(reports.msgFp, TXT_ROOT_MISSING, ENC_Out(key.c_str()));
            continue;
        }
        LinkNode root = {r, nullptr, true};
        WriteTreeNode(&root, 0);
    }
    OUT_Char('\n');
    OUT_Drain();
}
