// The index of the run for other tools (--db): a SQLite database of the
// files, the names, their repeated definitions, the links of T02, the use
// sites, the groups and the roots, written from the records the reports
// read, once the call tree has numbered them.
#pragma once
#include <string>
#include <vector>

struct ReportInput;
struct TreeNumbers;

// Written into path, a new file (the run installs it over the old one);
// shownAs is the path named, for messages.  The parts, DB_PARTS new files
// beside it, are the writer's to fill while it writes; the run removes
// them.
constexpr int DB_PARTS = 2;
void WriteDatabase(const ReportInput &in, const TreeNumbers &numbers, const std::string &path,
                   const std::string &shownAs, const std::vector<std::string> &parts);
// Whether path may take the database: it is not there, or it is an empty
// file, or a database that nrxt wrote; another program's file, a pipe or a
// device is never replaced.
bool DB_MayReplace(const std::string &path);
// Whether this nrxt was built with SQLite.
bool DB_Available();
// "SQLite <version>" as built with, or that it was built without.
std::string DB_BuildNote();
