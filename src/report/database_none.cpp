// Built without SQLite: --db says so and ends the run.
#include "report/database.h"

#include "base/encoding.h"
#include "base/fatal.h"
#include "base/texts.h"

bool DB_Available() { return false; }

std::string DB_BuildNote() { return TXT_VERSION_NO_SQLITE; }

// No database is written: --db ends the run when it comes to it.
bool DB_MayReplace(const std::string &) { return true; }

void WriteDatabase(const ReportInput &, const TreeNumbers &, const std::string &, const std::string &shownAs,
                   const std::vector<std::string> &)
{
    FATAL_Throw(1, Fatal::MESSAGES, TXT_DB_FAILED, ENC_Out(shownAs.c_str()), "built without SQLite");
}
