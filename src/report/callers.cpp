#include "report/callers.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <climits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/encoding.h"
#include "base/fatal.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/asked.h"
#include "report/calltree.h"
#include "report/primitives.h"
#include "report/shown_graph.h"
#include "scan/token.h"

// A callers tree is laid out as the call tree is: the file column, the
// name's number from the call tree where it has one, the drawing, the
// name and its marks.  Level 1 holds the parents of the name at level 0,
// exactly as the relationship report lists them; each name is expanded
// once in its tree, and a later line of it says where it stands: above,
// or on the way down to it (a cycle, which ends there).  With --depth a
// name is expanded at its shallowest level, so that the cut tree shows
// every name within its levels; a line of it deeper than that says that
// its callers are shown below.

namespace {
// A line below a name: its user, and whether that only names it (--real).
struct Parent {
    SymRec *rec;
    bool named;
};

struct CallersWalk {
    const AskedName *root;   // the name at level 0, and the definition asked for
    std::unordered_set<const SymRec *> expanded;
    std::unordered_set<const SymRec *> onPath;
    // With --depth: the shallowest level of each name within the cut.
    std::unordered_map<const SymRec *, int> shallowest;
};
}

// The distinct users of r, each at its last node, as T02 lists them.
template <class Visit> static void ForEachParent(const SymRec *r, Visit visit)
{
    for (const LinkNode *l = r->callers; l; l = l->next)
        if (IsLastLink(l))
            visit(l);
}

static bool HasParent(const SymRec *r) { return r->callers != nullptr; }

// The mark of a line of r that is not expanded, null for the line that is.
static const char *SeenMark(const CallersWalk &walk, const SymRec *r, int level)
{
    if (walk.onPath.count(r))
        return TXT_CALLERS_CYCLE;
    if (walk.expanded.count(r))
        return TXT_CALLERS_SEEN;
    auto at = walk.shallowest.find(r);
    return at != walk.shallowest.end() && at->second < level ? TXT_CALLERS_BELOW : nullptr;
}

// With --real, the users of r that only name it: none of their uses calls.
static std::unordered_set<const SymRec *> NamingOnly(const SymRec *r)
{
    std::unordered_set<const SymRec *> calling, naming;
    for (const LinkNode *l = r->callers; l; l = l->next)
        (l->ref ? naming : calling).insert(l->rec);
    for (const SymRec *c : calling)
        naming.erase(c);
    return naming;
}

// The users of a name qualified by a file: those with a use that may be
// of the definition asked for, in the order of T02.
static std::vector<Parent> ChosenParents(const AskedName &root)
{
    std::unordered_map<const SymRec *, bool> calls;   // one of those uses calls it
    for (const UseSite &u : nameDb.uses)
        if (u.used == root.rec && ASK_UseOf(root, u.file))
            calls[u.user] |= !u.ref;
    std::vector<Parent> parents;
    ForEachParent(root.rec, [&](const LinkNode *l) {
        auto it = calls.find(l->rec);
        if (it != calls.end())
            parents.push_back({l->rec, reports.settings->realFlg && !it->second});
    });
    return parents;
}

// The lines below r at level.
static std::vector<Parent> ParentsOf(const CallersWalk &walk, const SymRec *r, int level)
{
    if (level == 0 && walk.root->defFile)
        return ChosenParents(*walk.root);
    std::unordered_set<const SymRec *> naming;
    if (reports.settings->realFlg)
        naming = NamingOnly(r);
    std::vector<Parent> parents;
    ForEachParent(r, [&](const LinkNode *l) { parents.push_back({l->rec, naming.count(l->rec) != 0}); });
    return parents;
}

// Breadth first from the name at level 0, down to the last level shown.
static void MeasureLevels(CallersWalk &walk, const SymRec *top)
{
    std::vector<const SymRec *> level{top}, next;
    walk.shallowest[top] = 0;
    for (int depth = 1; depth <= reports.depthCut && !level.empty(); depth++) {
        for (const SymRec *r : level)
            for (const Parent &p : ParentsOf(walk, r, depth - 1))
                if (walk.shallowest.emplace(p.rec, depth).second)
                    next.push_back(p.rec);
        level.swap(next);
        next.clear();
    }
}

static void WriteCallersNode(CallersWalk &walk, SymRec *r, int level, bool moreSiblings, const SymRec *below, bool named)
{
    const char *seen = SeenMark(walk, r, level);
    bool cut = level >= reports.depthCut;
    bool chosen = level == 0 && walk.root->defFile;
    TREE_WriteLineHead(r, chosen ? walk.root->defFile : r->file, chosen ? walk.root->defLine : r->line, r->group > 0,
                       level);
    const char *more = seen ? seen : cut && HasParent(r) ? TXT_DEPTH_MORE : nullptr;
    std::string marks;
    if (named) {
        marks = std::string(TXT_CALLERS_NAMED) + (more ? more : "");
        more = marks.c_str();
    }
    WriteTreeLine(r, 0, 0, 6 + 3 * level, IsCrossFile(r), r->dups != nullptr, more);
    // The caller uses the name its line stands below.
    if (reports.shown) {
        reports.shown->Line(nullptr, r);
        if (below)
            reports.shown->Line(r, below);
    }
    if (seen)
        return;
    walk.expanded.insert(r);
    TREE_SetSegment(level, moreSiblings ? "|  " : "   ");
    if (!cut) {
        walk.onPath.insert(r);
        std::vector<Parent> parents = ParentsOf(walk, r, level);
        for (size_t i = 0; i < parents.size(); i++)
            WriteCallersNode(walk, parents[i].rec, level + 1, i + 1 < parents.size(), r, parents[i].named);
        walk.onPath.erase(r);
    }
    TREE_WriteGap(level);
}

static void WriteCallersAll()
{
    OUT_Str(TXT_CALLERS_HEADING);
    int k = 0;
    for (const std::string &name : reports.input->callersNames) {
        OUT_Format(TXT_CALLERS_HEADER, ++k, ENC_Out(name.c_str()));
        AskedName asked = ASK_Lookup(name.c_str());
        SymRec *r = asked.rec;
        if (asked.found != AskedName::FOUND) {
            ASK_TellMissing(asked, true);
            reports.foundNothing = true;
            continue;
        }
        CallersWalk walk;
        walk.root = &asked;
        reports.foundNothing |= ParentsOf(walk, r, 0).empty();
        if (reports.depthCut != INT_MAX)
            MeasureLevels(walk, r);
        WriteCallersNode(walk, r, 0, false, nullptr, false);
    }
    OUT_Char('\n');
    OUT_Drain();
}

void WriteCallersTrees() { TREE_RunDeep(WriteCallersAll); }
