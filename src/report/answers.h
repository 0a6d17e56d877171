// The answers to the questions a run asks (--callers, --uses, and with
// --format=json the call tree): with -o in .T06, else alone on standard
// output; with --format=json as one JSON document.
#pragma once

struct JsonAnswers;
struct ReportInput;
struct ShownGraph;
struct TreeNumbers;

// What the answers change as they are written, the run's for its
// answers: the JSON document they fill, the graph their trees add to,
// and whether a question found nothing.
struct Answering {
    JsonAnswers *json = nullptr;   // --format=json: the answers gathered, written at the end
    ShownGraph *shown = nullptr;   // --dot: the lines the callers trees show
    bool foundNothing = false;     // no name, caller or use found: the run's status says so
};

void WriteAnswers(const ReportInput &in, Answering &state);
// The call tree among the JSON answers: each group with its roots, each
// root with the lines of its tree as T01 shows them.
void AddTreeAnswer(const ReportInput &in, const TreeNumbers &numbers, JsonAnswers &json);
