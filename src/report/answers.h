// The answers to the questions a run asks (--callers, --uses, and with
// --format=json the call tree): with -o in .T06, else alone on standard
// output; with --format=json as one JSON document.
#pragma once

void WriteAnswers();
