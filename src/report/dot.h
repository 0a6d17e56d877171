// The trees shown, as a Graphviz DOT graph (--dot).
#pragma once
#include <string>

struct ShownGraph;
void WriteDot(const std::string &path, const ShownGraph &shown);
