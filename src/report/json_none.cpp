// Built without nlohmann-json: --format=json says so when it is read.
#include "report/json.h"

#include "base/fatal.h"
#include "base/texts.h"

bool JSON_Available() { return false; }

void JSON_Write(FILE *, const JsonAnswers &, bool) { FATAL_Throw(1, Fatal::MESSAGES, "%s", TXT_JSON_NONE); }
