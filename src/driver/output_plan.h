// The outputs a run plans before it reads a line: the report files' paths,
// the rules they must keep (no output a file the run reads, nor another
// output, nor inside the site's folder) and their locks.
#pragma once
#include <string>
#include <vector>

struct Run;

// The outputs a run will write, planned once from its settings before it
// reads a line: the clashes are checked on it, the output set takes its
// locks, and the end of the run keeps the reports it names.
struct OutputPlan {
    std::vector<std::string> reports;     // the report files this run writes with -O, in order
    std::vector<std::string> reportSet;   // every file of the set that -O names, written or not
    std::string reportLock;               // the set's lock ("" without -O)
    std::vector<std::string> files;       // the outputs named by a file of their own, the site aside
    std::string dot, db, site;            // as named ("" where not asked for)
};

OutputPlan PLAN_Make(const Run &run);
// Ends the run where one output would take another's place or an input's.
void PLAN_CheckClashes(const Run &run, const OutputPlan &plan);
// The outputs are this run's alone until it ends.
void PLAN_LockOutputs(Run &run, const OutputPlan &plan);
