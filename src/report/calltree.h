// The call tree report, which also gives records their reference numbers.
#pragma once

struct SymRec;

void WriteCallTree();
void WriteCallTreeDeep();   // the same, with room for --max-depth
int LaterRootGroup(const char *name);

// The drawing left of the names, shared by every tree: level k owns the
// three bytes from 3k of reports.treePrefix.
void CALLTREE_SetSegment(int level, const char *seg);
bool CALLTREE_SegmentIs(int level, const char *seg);
void CALLTREE_WritePrefix(int level);
// A tree line of r up to its name: the file column (file and line, r's
// definition or one asked for), the number where the line shows it (else
// blanks), the drawing.  A line deeper than --max-depth ends the run.
void CALLTREE_WriteLineHead(const SymRec *r, const char *file, int line, bool numbered, int level);
// The blank drawing line after an expanded name that has siblings below
// (none with -k).
void CALLTREE_WriteGap(int level);
// Runs write on a thread whose stack holds --max-depth levels of a tree
// written by recursion, when the main stack may not.
void CALLTREE_RunDeep(void (*write)());
// A tree shown deeper than --max-depth ends the run; what it wrote stands.
[[noreturn]] void CALLTREE_TooDeep();
