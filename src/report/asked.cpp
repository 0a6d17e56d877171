#include "report/asked.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/encoding.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/primitives.h"
#include "scan/token.h"

AskedName ASK_Lookup(const char *text)
{
    AskedName asked;
    asked.name.assign(text, strnlen(text, TOK_MAX));
    OUT_Drain();   // the lookup's trace and the report may share a stream
    asked.rec = TREE_Find(asked.name);
    return asked;
}

// The edits (a byte put in, left out or changed, or two neighbours
// swapped) that make a into b; most + 1 once it is more than most.
static int Distance(std::string_view a, std::string_view b, int most)
{
    if (static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > most)
        return most + 1;
    std::vector<int> before(b.size() + 1), prev(b.size() + 1), row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); j++)
        prev[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); i++) {
        row[0] = static_cast<int>(i);
        int least = row[0];
        for (size_t j = 1; j <= b.size(); j++) {
            int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
            least = std::min(least, row[j]);
        }
        if (least > most)
            return most + 1;
        before.swap(prev);
        prev.swap(row);
    }
    return std::min(prev[b.size()], most + 1);
}

// The names a question may ask for: those the reports list.
static bool Suggestible(const SymRec *r)
{
    return r->kind == SymKind::FUNCTION || r->kind == SymKind::PROTOTYPE || r->kind == SymKind::VARIABLE ||
           r->kind == SymKind::MACRO;
}

// A name is suggested within a third of its length in edits, and one at
// least: further off, a name is no likely slip of the keys.
std::vector<const SymRec *> ASK_Nearest(const std::string &name)
{
    int most = std::max(1, static_cast<int>(name.size()) / 3);
    std::vector<std::pair<int, const SymRec *>> near;   // in name order within a distance
    for (const SymRec *r : reports.reportRecs) {
        if (!Suggestible(r))
            continue;
        int d = Distance(name, r->name, most);
        if (d <= most)
            near.push_back({d, r});
    }
    std::stable_sort(near.begin(), near.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<const SymRec *> names;
    for (size_t i = 0; i < near.size() && i < 3; i++)
        names.push_back(near[i].second);
    return names;
}

void ASK_TellMissing(const AskedName &asked, bool suggest)
{
    OUT_Drain();
    fprintf(reports.msgFp, TXT_ROOT_MISSING, ENC_Out(asked.name.c_str()));
    std::vector<const SymRec *> near = suggest ? ASK_Nearest(asked.name) : std::vector<const SymRec *>();
    if (near.empty())
        return;
    std::string list;
    for (const SymRec *r : near)
        list += (list.empty() ? "" : ", ") + std::string(ENC_Out(r->name));
    fprintf(reports.msgFp, TXT_NAMES_NEAR, list.c_str());
}
