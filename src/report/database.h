// The index of the run for other tools (--db): a SQLite database of the
// files, the names, their repeated definitions, the links of T02, the use
// sites, the groups and the roots, written from the records the reports
// read, after them (the call tree gives the numbers).
#pragma once
#include <functional>
#include <string>
#include <vector>

// Written into path, a new file (the run installs it over the old one);
// shownAs is the path named, for messages.  It may start before the call
// tree: numbered() returns once the call tree has numbered the records,
// true, or false when the run ends without, and the writing stops.  The
// parts, DB_PARTS new files beside it, are the writer's to fill while it
// writes; the run removes them.
constexpr int DB_PARTS = 2;
void WriteDatabase(const std::string &path, const std::string &shownAs, const std::function<bool()> &numbered,
                   const std::vector<std::string> &parts);
// Whether path may take the database: it is not there, or it is an empty
// file, or a database that nrxt wrote; another program's file, a pipe or a
// device is never replaced.
bool DB_MayReplace(const std::string &path);
// Whether this nrxt was built with SQLite.
bool DB_Available();
// "SQLite <version>" as built with, or that it was built without.
std::string DB_BuildNote();
