// The relationship report, and the relation entries the other reports
// share.
#pragma once

#include <cstdio>
#include <string>

struct ReportInput;
struct SymRec;

// How the relation entries of one report are written: the lists left out
// (bit 1 the parents, bit 0 the children: none in .T02, both in the lists
// of .T03 and .T04), and the leads of the lines, formatted once for the
// report rather than once per line: [same file] for parents, [child
// mark][same file] for children.
struct RelationStyle {
    int relMask;
    std::string parentLead[2], childLead[4][2];
    explicit RelationStyle(int relMask);
};

void WriteRelationReport(const ReportInput &in, FILE *out);
// One entry written whole: the name's line, its repeats and its relations.
void WriteRelationEntry(const RelationStyle &style, SymRec *rec);
// The relation entries of section cat, written on the worker threads;
// returns how many.
int WriteRelationSection(const ReportInput &in, const RelationStyle &style, int cat);
// An entry of a per-file list: the name's line and its relations.
void WriteFileEntry(const ReportInput &in, const RelationStyle &style, SymRec *rec);
