#include "report/paths.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/encoding.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/answers.h"
#include "report/asked.h"
#include "report/json.h"
#include "report/primitives.h"
#include "scan/token.h"

// The chains are simple (no name twice) and found in two steps: the
// distance of every name to B, by the names that use it, level by level
// from B; then the chains from A, a child at a time in T02's order, each
// step kept only when B is still within reach of the length sought.
// Chains of the shortest length come first, then of one more, and so
// on up to PATH_SLACK more, until PATH_CHAINS are found.
namespace {
constexpr size_t PATH_CHAINS = 5;
constexpr int PATH_SLACK = 2;
// The steps of the second search at most: a program of millions of
// links has more chains of a given length than can be walked.
constexpr long PATH_STEPS = 2000000;

// A step of a chain: the name reached, and whether through a pointer
// (--real), as T02 marks the child.
using Chain = std::vector<JsonStep>;

struct PathSearch {
    const SymRec *to;
    std::unordered_map<const SymRec *, int> dist;   // to B, where known
    Chain chain;
    std::unordered_set<const SymRec *> onChain;
    std::vector<Chain> found;
    long steps = 0;

    // The distances of the names up to `upTo` steps from B, or until the
    // shortest from `from` and PATH_SLACK more are known; the shortest,
    // or -1.
    int Distances(const SymRec *from)
    {
        dist[to] = 0;
        std::vector<const SymRec *> level{to}, next;
        for (int d = 0; !level.empty(); d++) {
            auto at = dist.find(from);
            if (at != dist.end() && d >= at->second + PATH_SLACK)
                break;
            next.clear();
            for (const SymRec *r : level)
                for (const LinkNode *l = r->callers; l; l = l->next)
                    if (IsLastLink(l) && dist.emplace(l->rec, d + 1).second)
                        next.push_back(l->rec);
            level.swap(next);
        }
        auto at = dist.find(from);
        return at == dist.end() ? -1 : at->second;
    }

    // The chains of exactly len steps from r, k steps made.
    void Chains(const SymRec *r, bool ptr, int k, int len)
    {
        chain.push_back({r, ptr});
        if (r == to) {
            if (k == len)
                found.push_back(chain);
        } else {
            onChain.insert(r);
            for (const LinkNode *l = r->callees; l && found.size() < PATH_CHAINS && steps < PATH_STEPS; l = l->next) {
                if (!IsLastLink(l) || onChain.count(l->rec))
                    continue;
                steps++;
                auto d = dist.find(l->rec);
                if (d != dist.end() && k + 1 + d->second <= len)
                    Chains(l->rec, l->ptr, k + 1, len);
            }
            onChain.erase(r);
        }
        chain.pop_back();
    }
};

// Looked up as the other questions' names are; one not found is told,
// with the names nearest in spelling, and the question found nothing.
// With --format=json, end is what the answer says of it.
SymRec *PathEnd(const ReportInput &in, Answering &state, const std::string &name, JsonEnd *end)
{
    AskedName asked = ASK_Lookup(name.c_str(), TREE_NotFoundTo(*in.settings, in.msgFp));
    if (end)
        *end = {name, ASK_WhyMissing(in, asked, true)};
    if (asked.found != AskedName::FOUND) {
        ASK_TellMissing(in, asked, true);
        state.foundNothing = true;
        return nullptr;
    }
    return asked.rec;
}

void WriteStep(FILE *fp, const JsonStep &step)
{
    const SymRec *r = step.rec;
    if (r->file && r->line > 0 && strcmp(r->file, IN_BRACES_FILE) != 0)
        fprintf(fp, "%s:%d ", ENC_Out(r->file), r->line);
    fputs(ENC_Out(r->name), fp);
    if (step.ptr)
        fputs(TXT_THROUGH_POINTER, fp);
}
} // namespace

void WritePaths(const ReportInput &in, Answering &state, FILE *fp)
{
    JsonAnswers *json = state.json;
    if (json)
        json->pathAsked = true;
    // The document tells of both ends; the text, as --callers does, of
    // the first name not found.
    SymRec *from = PathEnd(in, state, in.input->pathFrom, json ? &json->path.from : nullptr);
    SymRec *to = from || json ? PathEnd(in, state, in.input->pathTo, json ? &json->path.to : nullptr) : nullptr;
    if (!from || !to)
        return;
    PathSearch search{to, {}, {}, {}, {}, 0};
    int shortest = search.Distances(from);
    for (int len = shortest; shortest >= 0 && len <= shortest + PATH_SLACK && search.found.size() < PATH_CHAINS; len++)
        search.Chains(from, false, 0, len);
    if (search.found.empty())
        state.foundNothing = true;
    if (json) {
        json->path.chains = std::move(search.found);
        return;
    }
    if (search.found.empty())
        fprintf(fp, TXT_PATH_NONE, ENC_Out(from->name), ENC_Out(to->name));
    for (const Chain &chain : search.found) {
        for (size_t i = 0; i < chain.size(); i++) {
            if (i)
                fputs(" -> ", fp);
            WriteStep(fp, chain[i]);
        }
        fputc('\n', fp);
    }
}
