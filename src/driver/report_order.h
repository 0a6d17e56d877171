// The reports and answers of a run, in their order: the call tree first,
// which numbers the records that the others show.
#pragma once

struct Run;
struct ShownGraph;

// shown, when there is one, gathers what the trees show: with a question,
// its trees.
void ORDER_WriteReports(Run &run, ShownGraph *shown);
