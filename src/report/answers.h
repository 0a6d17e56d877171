// The answers to the questions a run asks (--callers, --uses, and with
// --format=json the call tree): with -o in .T06, else alone on standard
// output; with --format=json as one JSON document.
#pragma once

struct JsonAnswers;
struct ReportInput;
struct TreeNumbers;

void WriteAnswers(const ReportInput &in);
// The call tree among the JSON answers: each group with its roots, each
// root with the lines of its tree as T01 shows them.
void AddTreeAnswer(const ReportInput &in, const TreeNumbers &numbers, JsonAnswers &json);
