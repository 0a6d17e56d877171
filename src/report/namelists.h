// The name lists by category.
#pragma once

struct SymRec;

void WriteNameLists(bool namesOnly);
void WriteNames(SymRec *rec);
void WriteNameEntry(SymRec *rec);
