// The relationship report and the per-file name lists.
#pragma once

#include <vector>

struct SymRec;

extern int itemCnt;

void WriteRelationReport();
void WriteRelations(SymRec *rec);
// The records of the section being written (category), in name order.
std::vector<SymRec *> SectionRecords();
// Their relation entries, written on the worker threads; counted in itemCnt.
void WriteRelationSection();
void WriteFileEntry(SymRec *rec);
void WriteFileLists(bool namesOnly);
