#include "report/callers.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/encoding.h"
#include "base/fatal.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/calltree.h"
#include "report/primitives.h"
#include "report/shown_graph.h"
#include "scan/token.h"

// A callers tree is laid out as the call tree is: the file column, the
// name's number from the call tree where it has one, the drawing, the
// name and its marks.  Level 1 holds the parents of the name at level 0,
// exactly as the relationship report lists them; each name is expanded
// once in its tree, and a later line of it says where it stands: above,
// or on the way down to it (a cycle, which ends there).

namespace {
struct CallersWalk {
    std::unordered_set<const SymRec *> expanded;
    std::unordered_set<const SymRec *> onPath;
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

// Below the last level shown, the names are taken as expanded where the
// whole tree would expand them, with no line: a line of the cut tree is
// the line of the whole tree.  The walk keeps its own stack, as the tree
// above may be far deeper than the lines shown.
static void ExpandBelow(CallersWalk &walk, const SymRec *top)
{
    std::vector<const LinkNode *> pending{top->callers};
    while (!pending.empty()) {
        const LinkNode *l = pending.back();
        if (!l) {
            pending.pop_back();
            continue;
        }
        pending.back() = l->next;
        if (IsLastLink(l) && walk.expanded.insert(l->rec).second)
            pending.push_back(l->rec->callers);
    }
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

// named: the caller only names the name below it; through: it calls it
// through a pointer only.
static void WriteCallersNode(CallersWalk &walk, SymRec *r, int level, bool moreSiblings, const SymRec *below, bool named,
                             bool through = false)
{
    bool repeat = walk.expanded.count(r) != 0;
    bool cut = level >= reports.depthCut;
    TREE_WriteLineHead(r, r->group > 0, level);
    const char *more = repeat ? (walk.onPath.count(r) ? TXT_CALLERS_CYCLE : TXT_CALLERS_SEEN)
                              : cut && HasParent(r) ? TXT_DEPTH_MORE : nullptr;
    std::string marks;
    if (named || through) {
        marks = std::string(through ? TXT_THROUGH_POINTER : TXT_CALLERS_NAMED) + (more ? more : "");
        more = marks.c_str();
    }
    WriteTreeLine(r, 0, 0, 6 + 3 * level, IsCrossFile(r), r->dups != nullptr, more);
    // The caller uses the name its line stands below.
    if (reports.shown) {
        reports.shown->Line(nullptr, r);
        if (below)
            reports.shown->Line(r, below);
    }
    if (repeat)
        return;
    walk.expanded.insert(r);
    TREE_SetSegment(level, moreSiblings ? "|  " : "   ");
    if (cut) {
        ExpandBelow(walk, r);
    } else {
        walk.onPath.insert(r);
        std::unordered_set<const SymRec *> naming;
        if (reports.settings->realFlg)
            naming = NamingOnly(r);
        ForEachParent(r, [&](const LinkNode *l) {
            const LinkNode *next = l->next;
            while (next && !IsLastLink(next))
                next = next->next;
            WriteCallersNode(walk, l->rec, level + 1, next != nullptr, r, naming.count(l->rec) != 0 && !l->ptr, l->ptr);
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
        // Looked up as the roots are: cut as the token reader cuts names.
        std::string key(name.c_str(), strnlen(name.c_str(), TOK_MAX));
        OUT_Drain();   // the lookup and its message may go to the same stream
        SymRec *r = TREE_Find(key);
        if (!r) {
            fprintf(reports.msgFp, TXT_ROOT_MISSING, ENC_Out(key.c_str()));
            continue;
        }
        CallersWalk walk;
        WriteCallersNode(walk, r, 0, false, nullptr, false);
    }
    OUT_Char('\n');
    OUT_Drain();
}

void WriteCallersTrees() { TREE_RunDeep(WriteCallersAll); }
