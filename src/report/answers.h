// The answers to the questions a run asks (--callers, --uses): with -o in
// .T06, else alone on standard output.
#pragma once

void WriteAnswers();
