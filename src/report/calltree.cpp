#include "report/calltree.h"

#include <cstdio>
#include <pthread.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "base/fatal.h"
#include "base/jobs.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/primitives.h"
#include "report/shown_graph.h"
#include "report/site_tree.h"
#include "scan/token.h"

// Level k of reports.treePrefix owns the three bytes from 3k: "|--" at its
// own node, then "|  " while siblings follow below it, or blanks after the
// last one.

void TREE_SetSegment(int level, const char *seg)
{
    size_t need = 3 * static_cast<size_t>(level + 1);
    if (reports.treePrefix.size() < need)
        reports.treePrefix.resize(need, ' ');
    reports.treePrefix.replace(3 * static_cast<size_t>(level), 3, seg);
}

bool TREE_SegmentIs(int level, const char *seg)
{
    return reports.treePrefix.compare(3 * static_cast<size_t>(level), 3, seg) == 0;
}

// Levels 1 to k; level 0, the root's, is never written.
void TREE_WritePrefix(int level)
{
    OUT_Put(reports.treePrefix.data() + 3, 3 * static_cast<size_t>(level));
}

void TREE_TooDeep()
{
    OUT_Drain();   // the partial line stays in the report
    Fatal end{1, TXT_TREE_TOO_DEEP};
    end.keepsOutput = true;
    throw end;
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

// With -f a variable or macro that uses nothing has no line.
static bool IsHidden(const SymRec *r)
{
    return reports.settings->funcOnlyFlg && (r->kind == SymKind::VARIABLE || r->kind == SymKind::MACRO) && !r->callees;
}

// The links of r that the tree follows: each used name once, or with -m
// every use.
static bool IsFollowed(const LinkNode *c) { return reports.settings->allCallFlg || IsLastLink(c); }

// Numbers r where the walk meets it at level, and tells whether it is
// expanded there.  A record without definition line is never numbered nor
// expanded, except as a root; one that a later root starts is numbered
// there.
static bool NumberNode(SymRec *r, int level)
{
    bool numbered = r->line != 0 ? r->group != 0 : true;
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
    if (!numbered) {
        r->group = reports.groupCnt;
        r->seq = reports.seqNo++;
    }
    return !numbered;
}

// Below the last level shown, the names are numbered as the whole tree
// would number them, with no line: a number means the same with and
// without --depth.  The walk keeps its own stack, as the tree below may
// be far deeper than the lines shown.
static void NumberBelow(SymRec *top)
{
    std::vector<LinkNode *> pending{top->callees};
    while (!pending.empty()) {
        LinkNode *c = pending.back();
        if (!c) {
            pending.pop_back();
            continue;
        }
        pending.back() = c->next;
        if (IsFollowed(c) && NumberNode(c->rec, 1))
            pending.push_back(c->rec->callees);
    }
}

// Whether the whole tree would show a line below r's.
static bool HasLineBelow(const SymRec *r)
{
    for (const LinkNode *c = r->callees; c; c = c->next)
        if (IsFollowed(c) && !IsHidden(c->rec))
            return true;
    return false;
}

void WriteTreeNode(LinkNode *link, int level, const SymRec *user)
{
    SymRec *r = link->rec;
    bool hidden = IsHidden(r);
    bool expands = NumberNode(r, level);
    bool cut = level >= reports.depthCut;
    if (!hidden) {
        bool more = cut && expands && HasLineBelow(r);
        TREE_WriteLineHead(r, expands, level);
        WriteTreeLine(r->name, r->kind, expands ? 0 : r->group, r->seq, 6 + 3 * level, IsCrossFile(r),
                      r->dups != nullptr, r->comment, more ? TXT_DEPTH_MORE : nullptr);
        if (reports.shown)
            reports.shown->Line(user, r);
        if (reports.site)
            reports.site->Add(r, level, r->group, r->seq,
                              (expands ? SiteTree::NUMBERED : 0) | (more ? SiteTree::MORE : 0));
    }
    if (!expands)
        return;
    if (!hidden)
        TREE_SetSegment(level, link->next ? "|  " : "   ");
    if (cut)
        NumberBelow(r);
    else
        for (LinkNode *c = r->callees; c; c = c->next)
            if (IsFollowed(c))
                WriteTreeNode(c, level + 1, r);
    if (!hidden)
        TREE_WriteGap(level);
}

void TREE_WriteLineHead(const SymRec *r, bool numbered, int level)
{
    WriteFileColumn(r->file, r->line);
    if (numbered)
        WriteSeqField(r->group, r->seq);
    else
        WriteBlanks(8);
    if (level >= reports.settings->treeDepthMax)
        TREE_TooDeep();
    TREE_SetSegment(level, "|--");
    if (level >= 1)
        TREE_WritePrefix(level);
}

void TREE_WriteGap(int level)
{
    if (reports.settings->blankFlg && TREE_SegmentIs(level, "|  ")) {
        WriteBlanks(reports.settings->fileColW + 17);
        TREE_WritePrefix(level);
        OUT_Char('\n');
    }
}

// What the deep thread runs, and how it ended: an end met there is
// carried back to the caller's.
namespace {
struct DeepRun {
    void (*write)();
    const Settings *settings;   // the caller's scan state, which the
    FILE *msgFp;                // lookups of the roots read
    JobEnd end;
};
}

static void *DeepThread(void *arg)
{
    DeepRun *run = static_cast<DeepRun *>(arg);
    scan.settings = run->settings;
    scan.msgFp = run->msgFp;
    run->end = JOB_Guarded(run->write);
    return nullptr;
}

// A tree is written by recursion, a frame a level; --max-depth may ask
// for more levels than the main stack holds, so the deep case runs on a
// thread with a stack of its own.
void TREE_RunDeep(void (*write)())
{
    if (reports.settings->treeDepthMax <= TREE_DEPTH_DEFAULT) {
        write();
        return;
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, (16u << 20) + static_cast<size_t>(reports.settings->treeDepthMax) * 1024);
    pthread_t thread;
    DeepRun run = {write, scan.settings, scan.msgFp, {}};
    if (pthread_create(&thread, &attr, DeepThread, &run) != 0)
        CHK_NoMemory();
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    if (run.end)
        throw *run.end;
}

void WriteCallTreeDeep() { TREE_RunDeep(WriteCallTree); }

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
        if (reports.site)
            reports.site->rootLine.push_back(r ? static_cast<int>(reports.site->lines.size()) : SiteTree::MISSING);
        if (!r) {
            fprintf(reports.msgFp, TXT_ROOT_MISSING, ENC_Out(key.c_str()));
            continue;
        }
        LinkNode root = {r, nullptr, true};
        WriteTreeNode(&root, 0, nullptr);
        if (reports.site && reports.site->rootLine.back() == static_cast<int>(reports.site->lines.size()))
            reports.site->rootLine.back() = SiteTree::HIDDEN;   // -f showed no line of it
    }
    OUT_Char('\n');
    OUT_Drain();
}
