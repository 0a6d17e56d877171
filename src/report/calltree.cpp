#include "report/calltree.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "base/fatal.h"
#include "base/jobs.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/asked.h"
#include "report/numbering.h"
#include "report/primitives.h"

void TreeDrawing::Set(int level, const char *seg)
{
    size_t need = 3 * static_cast<size_t>(level + 1);
    if (prefix.size() < need)
        prefix.resize(need, ' ');
    prefix.replace(3 * static_cast<size_t>(level), 3, seg);
}

bool TreeDrawing::Is(int level, const char *seg) const
{
    return prefix.compare(3 * static_cast<size_t>(level), 3, seg) == 0;
}

void TreeDrawing::Write(int level) const { OUT_Put(prefix.data() + 3, 3 * static_cast<size_t>(level)); }

void CALLTREE_TooDeep()
{
    OUT_Drain();   // the partial line stays in the report
    Fatal end{1, TXT_TREE_TOO_DEEP};
    end.keepsOutput = true;
    end.tooDeep = true;
    throw end;
}

void CALLTREE_WriteLineHead(const Settings &s, TreeDrawing &d, const SymRec *r, const char *file, int line,
                            bool numbered, int level)
{
    WriteFileColumn(file, line);
    if (numbered)
        WriteSeqField(r->group, r->seq);
    else
        WriteBlanks(8);
    if (level >= s.treeDepthMax)
        CALLTREE_TooDeep();
    d.Set(level, "|--");
    if (level >= 1)
        d.Write(level);
}

void CALLTREE_WriteGap(const Settings &s, const TreeDrawing &d, int level)
{
    if (s.blankFlg && d.Is(level, "|  ")) {
        WriteBlanks(s.fileColW + 17);
        d.Write(level);
        OUT_Char('\n');
    }
}

// T01 is written from the rows in pieces: each piece is formatted on a
// worker, with the drawing as it stood where the piece begins, and the
// pieces are written in order, so the bytes of a tree of gigabytes are
// made on all cores.
namespace {
// The drawing as the rows go, and the deepest level still open: the
// level of a numbered line while lines below it come, -1 for none.
struct Drawing {
    TreeDrawing lines;
    int open = -1;
};

struct TreePiece {
    size_t first, end;
    Drawing drawing;
};

// One root's rows as T01 writes them.
struct RootLines {
    const Settings &settings;
    const std::vector<TreeRow> &rows;
    const AskedName &asked;   // qualified by a file: the root's line shows the definition chosen
    size_t end;
    bool partial;             // the last row is too deep: written up to its number
};

constexpr size_t TREE_PIECE_BYTES = 1 << 20;
// Pieces made before they are written: each holds a drawing as wide as
// the tree is deep.
constexpr size_t TREE_PIECES_HELD = 256;

// A row's own segment, before its line is drawn, and after it the one
// that the lines below it see.
void Enter(Drawing &d, const TreeRow &row) { d.lines.Set(row.level, "|--"); }
void Leave(Drawing &d, const TreeRow &row)
{
    bool numbered = row.flags & TreeRow::NUMBERED;
    if (numbered)
        d.lines.Set(row.level, row.flags & TreeRow::HAS_NEXT ? "|  " : "   ");
    d.open = numbered ? row.level : row.level - 1;
}

// The levels that end before a line at level: after each expanded name
// that has siblings, a blank drawing line (none with -k).
void CloseLevels(const RootLines &o, Drawing &d, int level)
{
    for (; d.open >= level; d.open--)
        CALLTREE_WriteGap(o.settings, d.lines, d.open);
}

void WriteRow(const RootLines &o, Drawing &d, const TreeRow &row, bool partial)
{
    const SymRec *r = row.rec;
    if (row.level == 0 && o.asked.defFile)
        WriteFileColumn(o.asked.defFile, o.asked.defLine);
    else
        WriteFileColumn(r->file, r->line);
    bool numbered = row.flags & TreeRow::NUMBERED;
    if (numbered)
        WriteSeqField(row.group, row.seq);
    else
        WriteBlanks(8);
    if (partial)
        return;
    Enter(d, row);
    d.lines.Write(row.level);
    const char *more = row.flags & TreeRow::MORE ? TXT_DEPTH_MORE : nullptr;
    std::string marks;
    if (row.flags & TreeRow::POINTER) {
        marks = std::string(TXT_THROUGH_POINTER) + (more ? more : "");
        more = marks.c_str();
    }
    WriteTreeLine(r, numbered ? 0 : row.group, row.seq, 6 + 3 * row.level, IsCrossFile(r), r->dups != nullptr, more);
    Leave(d, row);
}

void FormatPiece(const RootLines &o, const TreePiece &piece)
{
    Drawing d = piece.drawing;
    for (size_t i = piece.first; i < piece.end; i++) {
        CloseLevels(o, d, o.rows[i].level);
        WriteRow(o, d, o.rows[i], o.partial && i + 1 == o.end);
    }
    if (piece.end == o.end && !o.partial)
        CloseLevels(o, d, 0);
}

// The pieces formatted on the workers and written in order; with one
// thread, in turn here.
void WritePieces(const RootLines &o, const std::vector<TreePiece> &pieces)
{
    OUT_Drain();
    std::vector<OutText> texts(pieces.size());
    OutTarget target = repOut.target;
    JOB_Run(static_cast<int>(pieces.size()),
            [&](int k) {
                repOut.target = target;
                repOut.outSink = &texts[static_cast<size_t>(k)];
                FormatPiece(o, pieces[static_cast<size_t>(k)]);
                OUT_Drain();
                repOut.outSink = nullptr;
            },
            [&](int k) { texts[static_cast<size_t>(k)].WriteTo(OUT_Stream()); },
            OUT_AHEAD);
}

// The rows from first to o.end, cut where about TREE_PIECE_BYTES of text
// are made; the drawing is followed through them to start each piece.
void WriteRootLines(const RootLines &o, size_t first)
{
    std::vector<TreePiece> pieces{{first, 0, {}}};
    Drawing d;
    size_t bytes = 0;
    for (size_t i = first; i < o.end; i++) {
        const TreeRow &row = o.rows[i];
        if (bytes >= TREE_PIECE_BYTES) {
            pieces.back().end = i;
            if (pieces.size() == TREE_PIECES_HELD) {
                WritePieces(o, pieces);
                pieces.clear();
            }
            const std::string &prefix = d.lines.prefix;
            size_t keep = std::min(prefix.size(), 3 * static_cast<size_t>(std::max(d.open, row.level) + 1));
            pieces.push_back({i, 0, {{prefix.substr(0, keep)}, d.open}});
            bytes = 0;
        }
        Enter(d, row);
        Leave(d, row);
        bytes += 3 * static_cast<size_t>(row.level) + static_cast<size_t>(o.settings.fileColW) + 64;
    }
    pieces.back().end = o.end;
    WritePieces(o, pieces);
}
}

void WriteCallTree(const ReportInput &in, const TreeNumbers &numbers, FILE *fp, bool written)
{
    OutStream to(fp, in.settings->fileColW);
    const Settings &s = *in.settings;
    if (written)
        OUT_Str(TXT_TREE_HEADING);
    // Names are suggested for the roots named, not for main by default.
    bool suggest = in.input->rootsNamed || in.input->groupCnt > 0;
    int group = 0;
    for (size_t i = 0; i < numbers.roots.size(); i++) {
        const TreeRoot &root = numbers.roots[i];
        if (in.input->roots[i].continues) {
            if (s.blankFlg && written)
                OUT_Char('\n');
        } else {
            if (written)
                OUT_Format(TXT_GROUP_HEADER, group + 1, ENC_Out(in.input->GroupTitle(group)));
            group++;
        }
        ASK_TraceMissing(root.asked, TREE_NotFoundTo(*in.settings, in.msgFp));
        if (root.asked.found != AskedName::FOUND) {
            if (written)
                ASK_TellMissing(in, root.asked, suggest);
            continue;
        }
        bool partial = numbers.tooDeep && i + 1 == numbers.roots.size();
        if (written)
            WriteRootLines({s, numbers.rows, root.asked, root.end, partial}, root.first);
    }
    if (numbers.tooDeep)
        CALLTREE_TooDeep();
    if (written)
        OUT_Char('\n');
    OUT_Drain();
}
