// The call tree report, T01, written from the numbered tree, and the
// drawing that every tree shares.
#pragma once
#include <cstdio>
#include <string>

struct ReportInput;
struct Settings;
struct SymRec;
struct TreeNumbers;

// T01: the heading, each group's header, the lines of each root's tree,
// and a root not found told where its lookup stands.  With written false
// only the traces are: the tree is not one of the run's reports.  A tree
// that went deeper than --max-depth is written up to that line, and the
// run ends there.
void WriteCallTree(const ReportInput &in, const TreeNumbers &numbers, FILE *fp, bool written);

// The drawing left of the names, shared by every tree: level k owns the
// three bytes from 3k, "|--" at its own node, then "|  " while siblings
// follow below it, or blanks after the last one.
struct TreeDrawing {
    std::string prefix;

    void Set(int level, const char *seg);
    bool Is(int level, const char *seg) const;
    // Levels 1 to level; level 0, the root's, is never written.
    void Write(int level) const;
};
// A tree line of r up to its name: the file column (file and line, r's
// definition or one asked for), the number where the line shows it (else
// blanks), the drawing.  A line deeper than --max-depth ends the run.
void CALLTREE_WriteLineHead(const Settings &s, TreeDrawing &d, const SymRec *r, const char *file, int line,
                            bool numbered, int level);
// The blank drawing line after an expanded name that has siblings below
// (none with -k).
void CALLTREE_WriteGap(const Settings &s, const TreeDrawing &d, int level);
// A tree shown deeper than --max-depth ends the run; what it wrote stands.
[[noreturn]] void CALLTREE_TooDeep();
