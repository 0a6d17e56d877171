// The name lists by category.
#pragma once

struct SymRec;

void WriteNameLists(bool namesOnly);
// A name line of a per-file list, when the record is shown.
void WriteNameEntry(SymRec *rec);
