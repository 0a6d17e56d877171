// The name lists by category.
#pragma once

#include <cstdio>

struct ReportInput;
struct SymRec;

void WriteNameLists(const ReportInput &in, FILE *out, bool namesOnly);
// A name line of a per-file list, when the record is shown.
void WriteNameEntry(const ReportInput &in, SymRec *rec);
