#include "report/calltree.h"

#include <algorithm>
#include <cstdint>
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
#include "report/asked.h"
#include "report/json.h"
#include "report/primitives.h"
#include "report/shown_graph.h"
#include "report/site_tree.h"
#include "scan/token.h"

// Level k of reports.treePrefix owns the three bytes from 3k: "|--" at its
// own node, then "|  " while siblings follow below it, or blanks after the
// last one.

static void SetSegmentIn(std::string &prefix, int level, const char *seg)
{
    size_t need = 3 * static_cast<size_t>(level + 1);
    if (prefix.size() < need)
        prefix.resize(need, ' ');
    prefix.replace(3 * static_cast<size_t>(level), 3, seg);
}

void CALLTREE_SetSegment(int level, const char *seg) { SetSegmentIn(reports.treePrefix, level, seg); }

bool CALLTREE_SegmentIs(int level, const char *seg)
{
    return reports.treePrefix.compare(3 * static_cast<size_t>(level), 3, seg) == 0;
}

// Levels 1 to k; level 0, the root's, is never written.
void CALLTREE_WritePrefix(int level)
{
    OUT_Put(reports.treePrefix.data() + 3, 3 * static_cast<size_t>(level));
}

void CALLTREE_TooDeep()
{
    OUT_Drain();   // the partial line stays in the report
    Fatal end{1, TXT_TREE_TOO_DEEP};
    end.keepsOutput = true;
    end.tooDeep = true;
    throw end;
}

int LaterRootGroup(const char *name)
{
    const std::vector<Root> &roots = reports.input->roots;
    for (size_t i = static_cast<size_t>(reports.rootIdx) + 1; i < roots.size(); i++)
        if (strcmp(ASK_NameOf(roots[i].name.c_str()), name) == 0)
            return roots[i].continues ? -roots[i].group : roots[i].group;
    return 0;
}

// The JSON answers' call tree, when it is one of them.
static JsonAnswers *JsonTreeAsked() { return reports.json && reports.json->treeAsked ? reports.json : nullptr; }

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
static void NumberBelow(LinkNode *uses)
{
    std::vector<LinkNode *> pending{uses};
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

void CALLTREE_WriteLineHead(const SymRec *r, const char *file, int line, bool numbered, int level)
{
    WriteFileColumn(file, line);
    if (numbered)
        WriteSeqField(r->group, r->seq);
    else
        WriteBlanks(8);
    if (level >= reports.settings->treeDepthMax)
        CALLTREE_TooDeep();
    CALLTREE_SetSegment(level, "|--");
    if (level >= 1)
        CALLTREE_WritePrefix(level);
}

void CALLTREE_WriteGap(int level)
{
    if (reports.settings->blankFlg && CALLTREE_SegmentIs(level, "|  ")) {
        WriteBlanks(reports.settings->fileColW + 17);
        CALLTREE_WritePrefix(level);
        OUT_Char('\n');
    }
}

// What the deep thread runs, and how it ended: an end met there is
// carried back to the caller's.
namespace {
struct DeepRun {
    void (*write)();
    OutTarget target;   // where the caller's text goes
    JobEnd end;
};
}

static void *DeepThread(void *arg)
{
    DeepRun *run = static_cast<DeepRun *>(arg);
    repOut.target = run->target;
    run->end = JOB_Guarded(run->write);
    return nullptr;
}

// A tree is written by recursion, a frame a level; --max-depth may ask
// for more levels than the main stack holds, so the deep case runs on a
// thread with a stack of its own.
void CALLTREE_RunDeep(void (*write)())
{
    if (reports.settings->treeDepthMax <= TREE_DEPTH_DEFAULT) {
        write();
        return;
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, (16u << 20) + static_cast<size_t>(reports.settings->treeDepthMax) * 1024);
    pthread_t thread;
    OUT_Drain();
    DeepRun run = {write, repOut.target, {}};
    if (pthread_create(&thread, &attr, DeepThread, &run) != 0)
        CHK_NoMemory();
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    if (run.end)
        throw *run.end;
}

void WriteCallTreeDeep() { CALLTREE_RunDeep(WriteCallTree); }

// The call tree is written in two steps.  A walk numbers the records and
// notes every line it shows as a row, with what the line shows; the rows
// are then formatted in pieces on the workers and written in order.  The
// walk itself does little more than the numbering, so the bytes of a tree
// of gigabytes are made on all cores.
namespace {
struct TreeRow {
    enum Kind : uint8_t { LINE, GAP, PARTIAL };
    Kind kind;
    bool numbered;   // LINE, PARTIAL: numbered and expanded here
    bool more;       // LINE: lines below it were cut
    bool hasNext;    // LINE: siblings follow below it
    int level;
    const SymRec *rec;
    int group, seq;  // the numbers as the line shows them
    bool ptr;        // LINE: linked through a pointer (--real)
};

// A piece of the rows, formatted on one worker, with the drawing as the
// walk had it when the piece began.
struct TreePiece {
    size_t first, end;
    std::string prefix;
};

struct TreeRows {
    std::vector<TreeRow> rows;
    std::vector<TreePiece> pieces;
    std::string prefix;     // the drawing, kept as the walk goes
    size_t pieceBytes = 0;  // about the bytes of the piece being filled
    // A root qualified by a file: the definition chosen, and the uses
    // that its body makes, which stand for the root's own.
    const AskedName *root = nullptr;
    LinkNode *rootUses = nullptr;

    void Clear()
    {
        rows.clear();
        pieces.assign(1, {0, 0, std::string()});
        prefix.clear();
        pieceBytes = 0;
    }
};

// A tree shown deeper than --max-depth: the walk stops at the line that
// is, which is written up to its number, and the run ends when the rows
// before it are out.
struct TreeStop {};

constexpr size_t TREE_PIECE_BYTES = 1 << 20;
// Rows kept before the pieces they fill are written, in the middle of a
// root's tree if need be: a tree of gigabytes has tens of millions of
// rows, which would otherwise all be held at once.
constexpr size_t TREE_ROWS_HELD = 1 << 20;

void WritePieces(TreeRows &t);

void AddRow(TreeRows &t, const TreeRow &row)
{
    if (t.pieceBytes >= TREE_PIECE_BYTES) {
        t.pieces.back().end = t.rows.size();
        if (t.rows.size() >= TREE_ROWS_HELD)
            WritePieces(t);
        size_t keep = std::min(t.prefix.size(), 3 * static_cast<size_t>(row.level + 1));
        t.pieces.push_back({t.rows.size(), 0, t.prefix.substr(0, keep)});
        t.pieceBytes = 0;
    }
    t.rows.push_back(row);
    t.pieceBytes += 3 * static_cast<size_t>(row.level) + static_cast<size_t>(reports.settings->fileColW) + 64;
}

// A node and, where it is numbered, the nodes below it.  A record is
// numbered before its callees are visited, so a cycle ends in a reference.
void WalkTreeNode(TreeRows &t, LinkNode *link, int level, const SymRec *user)
{
    SymRec *r = link->rec;
    bool hidden = IsHidden(r);
    bool expands = NumberNode(r, level);
    bool cut = level >= reports.depthCut;
    if (!hidden) {
        bool more = cut && expands && HasLineBelow(r);
        TreeRow row = {TreeRow::LINE, expands, more, link->next != nullptr, level, r, r->group, r->seq, link->ptr};
        if (level >= reports.settings->treeDepthMax) {
            row.kind = TreeRow::PARTIAL;
            AddRow(t, row);
            throw TreeStop();
        }
        AddRow(t, row);
        SetSegmentIn(t.prefix, level, "|--");
        if (reports.shown)
            reports.shown->Line(user, r);
        if (reports.site)
            reports.site->Add(r, level, r->group, r->seq,
                              (expands ? SiteTree::NUMBERED : 0) | (more ? SiteTree::MORE : 0) |
                                  (link->ptr ? SiteTree::POINTER : 0));
    }
    if (!expands)
        return;
    if (!hidden)
        SetSegmentIn(t.prefix, level, link->next ? "|  " : "   ");
    LinkNode *uses = level == 0 && t.root ? t.rootUses : r->callees;
    if (cut)
        NumberBelow(uses);
    else
        for (LinkNode *c = uses; c; c = c->next)
            if (IsFollowed(c))
                WalkTreeNode(t, c, level + 1, r);
    // The blank drawing line after an expanded name that has siblings.
    if (!hidden && reports.settings->blankFlg && link->next)
        AddRow(t, {TreeRow::GAP, false, false, false, level, nullptr, 0, 0, false});
}

void FormatPiece(const TreeRows &t, const TreePiece &piece)
{
    std::string prefix = piece.prefix;
    for (size_t i = piece.first; i < piece.end; i++) {
        const TreeRow &row = t.rows[i];
        size_t drawn = 3 * static_cast<size_t>(row.level);   // levels 1 to k
        if (row.kind == TreeRow::GAP) {
            WriteBlanks(reports.settings->fileColW + 17);
            OUT_Put(prefix.data() + 3, drawn);
            OUT_Char('\n');
            continue;
        }
        const SymRec *r = row.rec;
        if (row.level == 0 && t.root)
            WriteFileColumn(t.root->defFile, t.root->defLine);
        else
            WriteFileColumn(r->file, r->line);
        if (row.numbered)
            WriteSeqField(row.group, row.seq);
        else
            WriteBlanks(8);
        if (row.kind == TreeRow::PARTIAL)
            break;
        SetSegmentIn(prefix, row.level, "|--");
        OUT_Put(prefix.data() + 3, drawn);
        const char *more = row.more ? TXT_DEPTH_MORE : nullptr;
        std::string marks;
        if (row.ptr) {
            marks = std::string(TXT_THROUGH_POINTER) + (more ? more : "");
            more = marks.c_str();
        }
        WriteTreeLine(r, row.numbered ? 0 : row.group, row.seq, 6 + 3 * row.level, IsCrossFile(r), r->dups != nullptr,
                      more);
        if (row.numbered)
            SetSegmentIn(prefix, row.level, row.hasNext ? "|  " : "   ");
    }
}

// The rows as lines of the root's JSON tree.
void AddJsonRows(const TreeRows &t, JsonTree &tree)
{
    for (const TreeRow &row : t.rows) {
        if (row.kind != TreeRow::LINE)
            continue;
        bool chosen = row.level == 0 && t.root;
        tree.lines.push_back({row.rec, chosen ? t.root->defFile : row.rec->file, chosen ? t.root->defLine : row.rec->line,
                              row.level, row.group, row.seq, row.numbered, nullptr, row.more, false});
    }
}

// The pieces made, every one of them ended, formatted and written in
// order, and their rows let go; with one thread, in turn here.  The
// drawing stays: the walk may go on.
void WritePieces(TreeRows &t)
{
    if (JsonAnswers *json = JsonTreeAsked())
        AddJsonRows(t, json->groups.back().roots.back());
    if (!reports.treeWritten) {
        t.rows.clear();
        t.pieces.clear();
        return;
    }
    OUT_Drain();
    std::vector<OutText> texts(t.pieces.size());
    OutTarget target = repOut.target;
    JOB_Run(static_cast<int>(t.pieces.size()),
            [&](int k) {
                repOut.target = target;
                repOut.outSink = &texts[static_cast<size_t>(k)];
                FormatPiece(t, t.pieces[static_cast<size_t>(k)]);
                OUT_Drain();
                repOut.outSink = nullptr;
            },
            [&](int k) { texts[static_cast<size_t>(k)].WriteTo(OUT_Stream()); },
            OUT_AHEAD);
    t.rows.clear();
    t.pieces.clear();
}

// The rows of a root's tree, the last of them.
void WriteRows(TreeRows &t)
{
    t.pieces.back().end = t.rows.size();
    WritePieces(t);
    t.Clear();
}
}

// A tree that no one reads numbers its names all the same, as the whole
// tree would: the answers show the numbers.  No line, so no depth limit.
static void NumberTree(SymRec *r, LinkNode *uses)
{
    NumberNode(r, 0);
    NumberBelow(uses);
}

// The uses that the body of the definition asked for makes: those of the
// root's callee list (in the order of the use sites, one each) made in the
// file of that definition, copied into nodes, last marks and all.
static LinkNode *ChosenUses(const AskedName &root, std::vector<LinkNode> &nodes)
{
    nodes.clear();
    const LinkNode *l = root.rec->callees;
    for (const UseSite &u : nameDb.uses) {
        if (u.user != root.rec)
            continue;
        if (!l)
            break;
        if (strcmp(u.file, root.defFile) == 0)
            nodes.push_back({l->rec, nullptr, false, l->ref, l->ptr});
        l = l->next;
    }
    for (size_t i = 0; i + 1 < nodes.size(); i++)
        nodes[i].next = &nodes[i + 1];
    MarkLastLinks(nodes.empty() ? nullptr : &nodes[0]);
    return nodes.empty() ? nullptr : &nodes[0];
}

// Whether the lines of the tree go anywhere: the report, the site, the
// graph, the JSON answers.
static bool TreeLinesRead() { return reports.treeWritten || reports.site || reports.shown || JsonTreeAsked(); }

void WriteCallTree()
{
    // The language server's run only numbers the tree.
    if (reports.settings->lspIndexFlg)
        reports.treeWritten = false;
    bool written = reports.treeWritten;
    if (written)
        OUT_Str(TXT_TREE_HEADING);
    reports.groupCnt = 0;
    TreeRows t;
    t.Clear();
    const std::vector<Root> &roots = reports.input->roots;
    for (reports.rootIdx = 0; reports.rootIdx < static_cast<int>(roots.size()); reports.rootIdx++) {
        const Root &entry = roots[static_cast<size_t>(reports.rootIdx)];
        const char *name = entry.name.c_str();
        if (entry.continues) {
            if (reports.settings->blankFlg && written)
                OUT_Char('\n');
        } else {
            reports.seqNo = 0;
            if (written)
                OUT_Format(TXT_GROUP_HEADER, reports.groupCnt + 1, ENC_Out(reports.input->GroupTitle(reports.groupCnt)));
            if (JsonAnswers *json = JsonTreeAsked())
                json->groups.push_back({reports.groupCnt + 1, reports.input->GroupTitle(reports.groupCnt), {}});
            reports.groupCnt++;
        }
        AskedName asked = ASK_Lookup(name, TREE_NotFoundTo(*reports.settings, reports.msgFp));
        SymRec *r = asked.rec;
        if (reports.site)
            reports.site->rootLine.push_back(r ? static_cast<int>(reports.site->lines.size()) : SiteTree::MISSING);
        // Names are suggested for the roots named, not for main by default.
        bool suggest = reports.input->rootsNamed || reports.input->groupCnt > 0;
        if (JsonAnswers *json = JsonTreeAsked())
            json->groups.back().roots.push_back({name, ASK_WhyMissing(asked, suggest), {}});
        if (asked.found != AskedName::FOUND) {
            if (written)
                ASK_TellMissing(asked, suggest);
            continue;
        }
        std::vector<LinkNode> chosen;   // lives while the root's rows do
        t.root = asked.defFile ? &asked : nullptr;
        t.rootUses = t.root ? ChosenUses(asked, chosen) : nullptr;
        if (!TreeLinesRead()) {
            NumberTree(r, t.root ? t.rootUses : r->callees);
            t.root = nullptr;
            continue;
        }
        LinkNode root = {r, nullptr, true, false, false};
        bool tooDeep = false;
        try {
            WalkTreeNode(t, &root, 0, nullptr);
        } catch (const TreeStop &) {
            tooDeep = true;
        }
        WriteRows(t);
        t.root = nullptr;
        if (tooDeep)
            CALLTREE_TooDeep();
        if (reports.site && reports.site->rootLine.back() == static_cast<int>(reports.site->lines.size()))
            reports.site->rootLine.back() = SiteTree::HIDDEN;   // -f showed no line of it
    }
    if (written)
        OUT_Char('\n');
    OUT_Drain();
}
