// The outputs a run plans before it reads a line: the report files' paths,
// the rules they must keep (no output a file the run reads, nor another
// output, nor inside the site's folder) and their locks.
#pragma once
#include <string>
#include <vector>

struct Run;

// The report files that this run writes with -O, in order; all, the whole
// set that one -O names, whether this run writes each or not.
std::vector<std::string> PLAN_ReportPaths(const Run &run, bool all = false);
// Ends the run where one output would take another's place or an input's.
void PLAN_CheckClashes(const Run &run);
// The outputs are this run's alone until it ends.
void PLAN_LockOutputs(Run &run);
