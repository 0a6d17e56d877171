// What the trees showed, gathered for the DOT graph as they are written:
// every name that has a line, and every parent-child pair of lines, each
// once.  A callers tree adds its pairs the way round of the uses: the
// caller uses the name its line stands below.
#pragma once
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "report/numbering.h"

struct ShownGraph {
    struct PairHash {
        size_t operator()(const std::pair<const SymRec *, const SymRec *> &p) const
        {
            return std::hash<const SymRec *>()(p.first) * 31 + std::hash<const SymRec *>()(p.second);
        }
    };
    std::unordered_set<const SymRec *> nodes;
    std::unordered_set<std::pair<const SymRec *, const SymRec *>, PairHash> edges;

    // A line of used; user is the name that uses it, null for a root.
    void Line(const SymRec *user, const SymRec *used)
    {
        nodes.insert(used);
        if (user)
            edges.insert({user, used});
    }
    // The call tree's lines: the user of each is the line one level up
    // above it.
    void AddTree(const std::vector<TreeRow> &rows)
    {
        std::vector<const SymRec *> users;
        for (const TreeRow &row : rows) {
            users.resize(static_cast<size_t>(row.level) + 1);
            users.back() = row.rec;
            Line(row.level > 0 ? users[users.size() - 2] : nullptr, row.rec);
        }
    }
    bool HasEdge(const SymRec *user, const SymRec *used) const { return edges.count({user, used}) != 0; }
};
