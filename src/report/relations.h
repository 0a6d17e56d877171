// The relationship report and the per-file name lists.
#pragma once

#include <vector>

struct SymRec;

extern int itemCnt;

void WriteRelationReport();
void WriteRelations(SymRec *rec);
// Their relation entries, written on the worker threads; counted in itemCnt.
void WriteRelationSection();
void WriteFileEntry(SymRec *rec);
void WriteFileLists(bool namesOnly);
