// The per-file name lists: each input file with the names it defines.
#pragma once

#include <cstdio>

struct ReportInput;

void WriteFileLists(const ReportInput &in, FILE *out, bool namesOnly);
