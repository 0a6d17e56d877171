#include "report/callers.h"

#include <climits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/encoding.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/answers.h"
#include "report/asked.h"
#include "report/calltree.h"
#include "report/deep.h"
#include "report/json.h"
#include "report/primitives.h"
#include "report/shown_graph.h"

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
    bool named;     // it only names the name below it
    bool through;   // it calls it through a pointer only
};

struct CallersWalk {
    const ReportInput &in;
    Answering &state;
    int depthCut;            // the last level shown (--depth)
    TreeDrawing drawing;
    const AskedName *root = nullptr;   // the name at level 0, and the definition asked for
    std::unordered_set<const SymRec *> expanded;
    std::unordered_set<const SymRec *> onPath;
    // With --depth: the shallowest level of each name within the cut.
    std::unordered_map<const SymRec *, int> shallowest;
    JsonTree *json = nullptr;   // --format=json: the lines gathered, not written

    CallersWalk(const ReportInput &i, Answering &s) : in(i), state(s), depthCut(LastLevelShown(*i.settings)) {}
};

// Where a line of a name stands to the line that expands it.
enum Seen { HERE, ABOVE, BELOW, CYCLE };
}

// The distinct users of r, each at its last node, as T02 lists them.
template <class Visit> static void ForEachParent(const SymRec *r, Visit visit)
{
    for (const LinkNode *l = r->callers; l; l = l->next)
        if (IsLastLink(l))
            visit(l);
}

static bool HasParent(const SymRec *r) { return r->callers != nullptr; }

// Where a line of r at level stands to the line that expands it.
static Seen SeenAt(const CallersWalk &walk, const SymRec *r, int level)
{
    if (walk.onPath.count(r))
        return CYCLE;
    if (walk.expanded.count(r))
        return ABOVE;
    auto at = walk.shallowest.find(r);
    return at != walk.shallowest.end() && at->second < level ? BELOW : HERE;
}

// With --real, the users of r that only name it: none of their uses calls.
static std::unordered_set<const SymRec *> NamingOnly(const SymRec *r)
{
    std::unordered_set<const SymRec *> calling, naming;
    for (const LinkNode *l = r->callers; l; l = l->next)
        if (!l->ptr)
            (l->ref ? naming : calling).insert(l->rec);
    for (const SymRec *c : calling)
        naming.erase(c);
    return naming;
}

// The users of a name qualified by a file: those with a use that may be
// of the definition asked for, in the order of T02.
static std::vector<Parent> ChosenParents(const CallersWalk &walk, const AskedName &root)
{
    std::unordered_map<const SymRec *, bool> calls;   // one of those uses calls it
    for (const UseSite &u : nameDb.uses)
        if (u.used == root.rec && ASK_UseOf(root, u.file))
            calls[u.user] |= !u.ref;
    std::vector<Parent> parents;
    ForEachParent(root.rec, [&](const LinkNode *l) {
        auto it = calls.find(l->rec);
        if (it != calls.end())
            parents.push_back({l->rec, walk.in.settings->realFlg && !it->second, false});
    });
    return parents;
}

// The lines below r at level.
static std::vector<Parent> ParentsOf(const CallersWalk &walk, const SymRec *r, int level)
{
    if (level == 0 && walk.root->defFile)
        return ChosenParents(walk, *walk.root);
    std::unordered_set<const SymRec *> naming;
    if (walk.in.settings->realFlg)
        naming = NamingOnly(r);
    std::vector<Parent> parents;
    ForEachParent(r, [&](const LinkNode *l) {
        parents.push_back({l->rec, naming.count(l->rec) != 0 && !l->ptr, l->ptr});
    });
    return parents;
}

// Breadth first from the name at level 0, down to the last level shown.
static void MeasureLevels(CallersWalk &walk, const SymRec *top)
{
    std::vector<const SymRec *> level{top}, next;
    walk.shallowest[top] = 0;
    for (int depth = 1; depth <= walk.depthCut && !level.empty(); depth++) {
        for (const SymRec *r : level)
            for (const Parent &p : ParentsOf(walk, r, depth - 1))
                if (walk.shallowest.emplace(p.rec, depth).second)
                    next.push_back(p.rec);
        level.swap(next);
        next.clear();
    }
}

// A line of the tree: as text, or among the JSON answer's lines.
static void WriteCallersLine(CallersWalk &walk, SymRec *r, int level, Seen seen, bool more, bool named,
                             bool through)
{
    bool chosen = level == 0 && walk.root->defFile;
    const char *file = chosen ? walk.root->defFile : r->file;
    int line = chosen ? walk.root->defLine : r->line;
    if (walk.json) {
        static const char *const seenNames[] = {nullptr, "above", "below", "cycle"};   // by Seen
        if (level >= walk.in.settings->treeDepthMax)
            CALLTREE_TooDeep();
        walk.json->lines.push_back({r, file, line, level, r->group, r->seq, seen == HERE, seenNames[seen], more, named});
        return;
    }
    CALLTREE_WriteLineHead(*walk.in.settings, walk.drawing, r, file, line, r->group > 0, level);
    std::string marks = through ? TXT_THROUGH_POINTER : named ? TXT_CALLERS_NAMED : "";
    marks += seen == ABOVE ? TXT_CALLERS_SEEN : seen == BELOW ? TXT_CALLERS_BELOW : seen == CYCLE ? TXT_CALLERS_CYCLE
             : more ? TXT_DEPTH_MORE : "";
    WriteTreeLine(r, 0, 0, 6 + 3 * level, IsCrossFile(r), r->dups != nullptr, marks.empty() ? nullptr : marks.c_str());
}

// named: the caller only names the name below it; through: it calls it
// through a pointer only.
static void WriteCallersNode(CallersWalk &walk, SymRec *r, int level, bool moreSiblings, const SymRec *below, bool named,
                             bool through = false)
{
    Seen seen = SeenAt(walk, r, level);
    bool cut = level >= walk.depthCut;
    WriteCallersLine(walk, r, level, seen, seen == HERE && cut && HasParent(r), named, through);
    // The caller uses the name its line stands below.
    if (ShownGraph *shown = walk.state.shown) {
        shown->Line(nullptr, r);
        if (below)
            shown->Line(r, below);
    }
    if (seen != HERE)
        return;
    walk.expanded.insert(r);
    walk.drawing.Set(level, moreSiblings ? "|  " : "   ");
    if (!cut) {
        walk.onPath.insert(r);
        std::vector<Parent> parents = ParentsOf(walk, r, level);
        for (size_t i = 0; i < parents.size(); i++)
            WriteCallersNode(walk, parents[i].rec, level + 1, i + 1 < parents.size(), r, parents[i].named,
                             parents[i].through);
        walk.onPath.erase(r);
    }
    if (!walk.json)
        CALLTREE_WriteGap(*walk.in.settings, walk.drawing, level);
}

static void WriteCallersAll(const ReportInput &in, Answering &state)
{
    JsonAnswers *json = state.json;
    if (!json)
        OUT_Str(TXT_CALLERS_HEADING);
    int k = 0;
    for (const std::string &name : in.input->callersNames) {
        if (!json)
            OUT_Format(TXT_CALLERS_HEADER, ++k, ENC_Out(name.c_str()));
        AskedName asked = ASK_Lookup(name.c_str(), TREE_NotFoundTo(*in.settings, in.msgFp));
        CallersWalk walk(in, state);
        if (json) {
            json->callers.push_back({name, ASK_WhyMissing(in, asked, true), {}});
            walk.json = &json->callers.back();
        }
        SymRec *r = asked.rec;
        if (asked.found != AskedName::FOUND) {
            ASK_TellMissing(in, asked, true);
            state.foundNothing = true;
            continue;
        }
        walk.root = &asked;
        state.foundNothing |= ParentsOf(walk, r, 0).empty();
        if (walk.depthCut != INT_MAX)
            MeasureLevels(walk, r);
        WriteCallersNode(walk, r, 0, false, nullptr, false);
    }
    if (!json)
        OUT_Char('\n');
    OUT_Drain();
}

void WriteCallersTrees(const ReportInput &in, Answering &state)
{
    DEEP_Run(*in.settings, [&] { WriteCallersAll(in, state); });
}
