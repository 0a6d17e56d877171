// The paths between two names (--path=A,B): the shortest chains of uses
// from A, through the names each uses as T02 lists its children, to B.
#pragma once
#include <cstdio>

struct Answering;
struct ReportInput;

// A few of the shortest chains between the two names the input asks
// for, shortest first, written to fp a line each, as "file:line name"
// steps; a name not registered is said on the message stream, as
// --callers says it.
void WritePaths(const ReportInput &in, Answering &state, FILE *fp);
