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
struct CallersWalk {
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

// Breadth first from the name at level 0, down to the last level shown.
static void MeasureLevels(CallersWalk &walk, const SymRec *top)
{
    std::vector<const SymRec *> level{top}, next;
    walk.shallowest[top] = 0;
    for (int depth = 1; depth <= reports.depthCut && !level.empty(); depth++) {
        for (const SymRec *r : level)
            ForEachParent(r, [&](const LinkNode *l) {
                if (walk.shallowest.emplace(l->rec, depth).second)
                    next.push_back(l->rec);
            });
        level.swap(next);
        next.clear();
    }
}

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

static void WriteCallersNode(CallersWalk &walk, SymRec *r, int level, bool moreSiblings, const SymRec *below, bool named)
{
    const char *seen = SeenMark(walk, r, level);
    bool cut = level >= reports.depthCut;
    TREE_WriteLineHead(r, r->group > 0, level);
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
        std::unordered_set<const SymRec *> naming;
        if (reports.settings->realFlg)
            naming = NamingOnly(r);
        ForEachParent(r, [&](const LinkNode *l) {
            const LinkNode *next = l->next;
            while (next && !IsLastLink(next))
                next = next->next;
            WriteCallersNode(walk, l->rec, level + 1, next != nullptr, r, naming.count(l->rec) != 0);
        });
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
        if (!r) {
            ASK_TellMissing(asked, true);
            reports.foundNothing = true;
            continue;
        }
        reports.foundNothing |= !HasParent(r);
        CallersWalk walk;
        if (reports.depthCut != INT_MAX)
            MeasureLevels(walk, r);
        WriteCallersNode(walk, r, 0, false, nullptr, false);
    }
    OUT_Char('\n');
    OUT_Drain();
}

void WriteCallersTrees() { TREE_RunDeep(WriteCallersAll); }
