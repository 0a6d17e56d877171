// The walk over the command line: options, list files and input files,
// in the order given.
#pragma once

struct Run;
struct RunInput;

void ARG_Walk(Run &run, int argc, char **argv);
// A run has files to read, and a root: main when none is named; the
// roots are read into input.roots.
void ARG_CheckWork(RunInput &input);
void ARG_ReadRoots(RunInput &input);
