// The call tree numbered, before any report is written: a walk from the
// roots in order gives each record that it expands its group and number,
// and notes every line that the tree shows as a row.  T01, the site, the
// graph and the JSON answers are made from the rows; the database and
// the lists read the numbers in the records.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "report/asked.h"

struct ReportInput;
struct SymRec;

// A line of the tree: its record, its level (the root's is 0), the number
// it shows (its own where it is expanded there, else the one it refers
// to; group 0 for none) and its flags.
struct TreeRow {
    enum : uint8_t {
        NUMBERED = 1,   // numbered and expanded here
        MORE = 2,       // --depth left out the lines below it
        POINTER = 4,    // --real: its user calls it through a pointer
        HAS_NEXT = 8,   // siblings follow below it
    };
    const SymRec *rec;
    int level;
    int group, seq;
    uint8_t flags;
};

// A root entry as the walk took it: the name looked up, without the trace
// of a name not found (T01 writes that where the lookup stood), and its
// rows, first to end.
struct TreeRoot {
    AskedName asked;
    size_t first = 0, end = 0;
};

struct TreeNumbers {
    std::vector<TreeRow> rows;     // none where no one reads the lines
    std::vector<TreeRoot> roots;   // each root entry in order, up to the one too deep
    int groupCnt = 0;              // the groups the roots opened
    // A line deeper than --max-depth ended the walk: it is the last row,
    // which T01 writes up to its number before the run ends.
    bool tooDeep = false;
};

// lines: the rows are kept (T01, the site, the graph or the JSON answers
// read them).  Without, the records are numbered all the same, as the
// whole tree would number them, and no depth limit applies.
TreeNumbers NumberCallTree(const ReportInput &in, bool lines);
