// The call graph as Graphviz DOT (--dot), always in UTF-8.
#pragma once
#include <string>

void WriteDot(const std::string &path);
