#include "report/numbering.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/run_input.h"
#include "base/settings.h"
#include "names/tree.h"
#include "report/primitives.h"

namespace {
// The walk's state: the root entry it is at, the last number given in
// the open group, and for a root qualified by a file the uses that the
// body of the definition chosen makes, which stand for the root's own.
struct Walk {
    const ReportInput &in;
    const Settings &settings;
    TreeNumbers &out;
    bool lines;
    int depthCut;   // the last level shown (--depth)
    size_t rootIdx = 0;
    int seqNo = 0;
    bool chosen = false;   // the root is qualified by a file
    LinkNode *chosenUses = nullptr;
};

// A line deeper than --max-depth: the walk ends there.
struct TreeStop {};
}

// The group that a later root gives name: negative where that root
// continues its group (the name is numbered there, after the open group's
// names); 0 for none.
static int LaterRootGroup(const Walk &w, const char *name)
{
    const std::vector<Root> &roots = w.in.input->roots;
    for (size_t i = w.rootIdx + 1; i < roots.size(); i++)
        if (strcmp(ASK_NameOf(roots[i].name.c_str()), name) == 0)
            return roots[i].continues ? -roots[i].group : roots[i].group;
    return 0;
}

// With -f a variable or macro that uses nothing has no line.
static bool IsHidden(const Walk &w, const SymRec *r)
{
    return w.settings.funcOnlyFlg && (r->kind == SymKind::VARIABLE || r->kind == SymKind::MACRO) && !r->callees;
}

// The links of r that the tree follows: each used name once, or with -m
// every use.
static bool IsFollowed(const Walk &w, const LinkNode *c) { return w.settings.allCallFlg || IsLastLink(c); }

// Numbers r where the walk meets it at level, and tells whether it is
// expanded there.  A record without definition line is never numbered nor
// expanded, except as a root; one that a later root starts is numbered
// there.
static bool NumberNode(Walk &w, SymRec *r, int level)
{
    bool numbered = r->line != 0 ? r->group != 0 : true;
    if (!numbered && level > 0) {
        int g = LaterRootGroup(w, r->name);
        if (g != 0) {
            r->group = g > 0 ? g : -g;
            r->seq = g > 0 ? 0 : -1;
            numbered = true;
        }
    }
    if (level == 0)
        numbered = false;
    if (!numbered) {
        r->group = w.out.groupCnt;
        r->seq = w.seqNo++;
    }
    return !numbered;
}

// Below the last level shown, the names are numbered as the whole tree
// would number them, with no line: a number means the same with and
// without --depth.  The walk keeps its own stack, as the tree below may
// be far deeper than the lines shown.
static void NumberBelow(Walk &w, LinkNode *uses)
{
    std::vector<LinkNode *> pending{uses};
    while (!pending.empty()) {
        LinkNode *c = pending.back();
        if (!c) {
            pending.pop_back();
            continue;
        }
        pending.back() = c->next;
        if (IsFollowed(w, c) && NumberNode(w, c->rec, 1))
            pending.push_back(c->rec->callees);
    }
}

// Whether the whole tree would show a line below r's.
static bool HasLineBelow(const Walk &w, const SymRec *r)
{
    for (const LinkNode *c = r->callees; c; c = c->next)
        if (IsFollowed(w, c) && !IsHidden(w, c->rec))
            return true;
    return false;
}

// Numbers the node met at level and notes its line; returns the uses the
// walk goes on with below it, null for none.  Below the last level shown
// the names are numbered, with no line.
static LinkNode *VisitNode(Walk &w, LinkNode *link, int level)
{
    SymRec *r = link->rec;
    bool hidden = IsHidden(w, r);
    bool expands = NumberNode(w, r, level);
    bool cut = level >= w.depthCut;
    if (!hidden) {
        bool more = cut && expands && HasLineBelow(w, r);
        uint8_t flags = (expands ? TreeRow::NUMBERED : 0) | (more ? TreeRow::MORE : 0) |
                        (link->ptr ? TreeRow::POINTER : 0) | (link->next ? TreeRow::HAS_NEXT : 0);
        w.out.rows.push_back({r, level, r->group, r->seq, flags});
        if (level >= w.settings.treeDepthMax)
            throw TreeStop();
    }
    if (!expands)
        return nullptr;
    LinkNode *uses = level == 0 && w.chosen ? w.chosenUses : r->callees;
    if (!cut)
        return uses;
    NumberBelow(w, uses);
    return nullptr;
}

// Depth first from the root, each node's uses in their order.  A record
// is numbered before its callees are visited, so a cycle ends in a
// reference.  The walk keeps its own stack, a use a level: the tree may
// be as deep as --max-depth lets it go.
static void WalkTree(Walk &w, LinkNode *root)
{
    std::vector<LinkNode *> pending{VisitNode(w, root, 0)};
    while (!pending.empty()) {
        LinkNode *c = pending.back();
        if (!c) {
            pending.pop_back();
            continue;
        }
        pending.back() = c->next;
        if (IsFollowed(w, c))
            pending.push_back(VisitNode(w, c, static_cast<int>(pending.size())));
    }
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

// One root's tree; false where a line of it is too deep.
static bool WalkRoot(Walk &w, const AskedName &asked)
{
    std::vector<LinkNode> chosen;   // lives while the walk of the root does
    SymRec *r = asked.rec;
    w.chosen = asked.defFile != nullptr;
    w.chosenUses = w.chosen ? ChosenUses(asked, chosen) : nullptr;
    bool whole = true;
    if (!w.lines) {
        NumberNode(w, r, 0);
        NumberBelow(w, w.chosen ? w.chosenUses : r->callees);
    } else {
        LinkNode root = {r, nullptr, true, false, false};
        try {
            WalkTree(w, &root);
        } catch (const TreeStop &) {
            whole = false;
        }
    }
    w.chosen = false;
    w.chosenUses = nullptr;
    return whole;
}

// The roots in order: a root that continues its group numbers on after
// the names of the one before.
static void WalkRoots(Walk &w)
{
    const std::vector<Root> &roots = w.in.input->roots;
    for (w.rootIdx = 0; w.rootIdx < roots.size(); w.rootIdx++) {
        const Root &entry = roots[w.rootIdx];
        if (!entry.continues) {
            w.seqNo = 0;
            w.out.groupCnt++;
        }
        w.out.roots.push_back({ASK_Find(entry.name.c_str()), w.out.rows.size(), w.out.rows.size()});
        TreeRoot &root = w.out.roots.back();
        if (root.asked.found != AskedName::FOUND)
            continue;
        w.out.tooDeep = !WalkRoot(w, root.asked);
        root.end = w.out.rows.size();
        if (w.out.tooDeep)
            return;
    }
}

// The rows start with room for this many (48 MB of address space, whose
// pages count only once written).  An array that large the allocator maps
// on its own and gives back whole when T01 lets it go; a smaller one,
// let go, would have it serve blocks up to its size from the heap from
// then on, which the reports' workers keep to the end of the run.
constexpr size_t TREE_ROWS_ROOM = size_t(1) << 21;

TreeNumbers NumberCallTree(const ReportInput &in, bool lines)
{
    TreeNumbers numbers;
    if (lines)
        numbers.rows.reserve(TREE_ROWS_ROOM);
    const Settings &s = *in.settings;
    Walk w{in, s, numbers, lines, LastLevelShown(s)};
    WalkRoots(w);
    return numbers;
}
