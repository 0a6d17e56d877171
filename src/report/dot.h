// The trees shown, as a Graphviz DOT graph (--dot).
#pragma once
#include <cstdio>

struct ReportInput;
struct ShownGraph;

void WriteDot(const ReportInput &in, FILE *fp, const ShownGraph &shown);
