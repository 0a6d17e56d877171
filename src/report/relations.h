// The relationship report, and the relation entries the other reports
// share.
#pragma once

#include <vector>

struct SymRec;

void WriteRelationReport();
// One entry written whole: the name's line, its repeats and its relations.
void WriteRelationEntry(SymRec *rec);
// Their relation entries, written on the worker threads; counted in reports.itemCnt.
void WriteRelationSection();
// An entry of a per-file list: the name's line and its relations.
void WriteFileEntry(SymRec *rec);
// The leads of the relation lines, made once before threads write them.
void MakeRelationLeads();
