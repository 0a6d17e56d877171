// Where each use site stands in its line, for the language server: its
// answers of a name used everywhere give the columns of tens of thousands
// of places, too many to look up in the sources while an editor waits.
#pragma once
#include <cstdint>
#include <vector>

struct SymRec;

// Nothing on the line is the name used.
constexpr int USE_NOT_FOUND = -1;
// A byte before the name is not ASCII: the server counts the line's
// columns in its editor's units itself, for the n-th whole word of the
// name on the line, the column USE_COUNT_ON_LINE - n.
constexpr int USE_COUNT_ON_LINE = -2;
inline bool UseCountedOnLine(int col) { return col <= USE_COUNT_ON_LINE; }
inline int UseNthOnLine(int col) { return USE_COUNT_ON_LINE - col; }

// A use in the ranges of a caller or callee of the server's index: its
// file's row id, its line and its column as above, the blob of the row
// these three each in the machine's own order (the index is made and
// read by one program on one machine).
struct CallRange {
    int32_t fileId, line, col;
};

// For each of nameDb.uses, the byte of its line where it stands: the n-th
// whole word of the used name, n the uses of that name before it on the
// line (the last such word when there are fewer).  Each file is read
// again, on threads of their own.
std::vector<int> UseColumns();

// For each record, the byte of its definition's line where its name
// stands first as a whole word, in the same terms; USE_NOT_FOUND for a
// record defined nowhere.  byFile holds the indexes of the records that
// a file defines, those of one file together.
std::vector<int> DefinitionColumns(const std::vector<SymRec *> &recs, const std::vector<unsigned> &byFile);
