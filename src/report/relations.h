// The relationship report and the per-file name lists.
#pragma once

struct SymRec;

extern int itemCnt;

void WriteRelationReport();
void WriteRelations(SymRec *rec);
void WriteFileEntry(SymRec *rec);
void WriteFileLists(bool namesOnly);
