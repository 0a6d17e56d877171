// The pieces that every report line is made of, and the report filter.
#pragma once

#include "names/tree.h"

extern int category;   // section being written: 0 variables, 1 declarations, 2 functions, 3 macros

// Works out, once for every record after the reference pass, what the
// tests below need, so that showing a list never walks another list.
void PrepareRecords(SymRec *root);
void MarkLastLinks(LinkNode *list);

void WriteBlanks(int n);
void WriteFileColumn(const char *file, int line);
void WriteTreeLine(const char *name, int kind, int group, int seq, int usedCols,
                   bool crossFile, bool hasRepeats, const char *comment);
void WriteRelationLine(const char *name, int kind, int group, int seq, bool crossFile,
                       const char *comment);
// Whether no later node of the link's list names the same record (worked
// out by MarkLastLinks).
inline bool IsLastLink(const LinkNode *link) { return link->last; }
int ChildMark(SymRec *parent, SymRec *child);
bool IsCrossFile(const SymRec *rec);
bool ReportFilter(const SymRec *rec);
const char *KindMark(int kind);
