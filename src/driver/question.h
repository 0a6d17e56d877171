// What a run asks (--callers, --uses, --path, --format=json), and what
// follows from it for the outputs.
#pragma once

struct Run;

// A run that asks a question answers it: with -o in .T06 beside the
// reports, else alone on standard output.
bool QUESTION_Asked(const Run &run);
// A name qualified by its file is answered from the use sites.
bool QUESTION_OfADefinition(const Run &run);
bool QUESTION_AnsweredAlone(const Run &run);
// The call tree is one of the answers where the roots are named, or
// where it is all that --format=json asks for.
bool QUESTION_TreeAnswers(const Run &run);
