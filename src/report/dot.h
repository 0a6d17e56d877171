// The trees shown, as a Graphviz DOT graph (--dot).
#pragma once
#include <cstdio>

struct ShownGraph;
void WriteDot(FILE *fp, const ShownGraph &shown);
