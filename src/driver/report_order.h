// The reports and answers of a run, in their order: the call tree is
// numbered first, then every report shows its numbers.
#pragma once

struct ReportInput;
struct Run;
struct ShownGraph;

// in is made here from the run, for the reports and for what is drawn
// after them.  shown, when there is one, gathers what the trees show:
// with a question, its trees.  Returns whether a question found nothing.
bool ORDER_WriteReports(Run &run, ReportInput &in, ShownGraph *shown);
