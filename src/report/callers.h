// The callers trees (--callers): for each name asked for, the names that
// use it, the names that use those, and so on up.
#pragma once

struct Answering;
struct ReportInput;

void WriteCallersTrees(const ReportInput &in, Answering &state);
