// The paths between two names (--path=A,B): the shortest chains of uses
// from A, through the names each uses as T02 lists its children, to B.
#pragma once
#include <cstdio>
#include <string>

// A few of the shortest chains, shortest first, written to fp a line
// each, as "file:line name" steps; a name not registered is said on the
// message stream, as --callers says it.
void WritePaths(FILE *fp, const std::string &from, const std::string &to);
