// The per-file function list: a plan for splitting the sources into one
// file per call tree group.
#pragma once

#include <cstdio>

struct ReportInput;

void WriteFuncList(const ReportInput &in, FILE *out);
