// The run of the program: start values, the argument walk, the two passes
// over the input file list and the reports.
#pragma once
#include <cstdio>
#include <string>

#include "base/output_set.h"
#include "driver/output_plan.h"
#include "base/run_input.h"
#include "base/settings.h"

// What the driver owns for one run: the settings the options made, the
// input the arguments and list files named, and the message stream.
struct Run {
    Settings settings;
    RunInput input;
    std::string listPath;     // the list file being read, for its messages
    FILE *msgFp = stderr;     // message stream
    OutputPlan plan;          // the outputs the run will write, planned before it reads a line
    OutputSet outputs;        // the files written, installed at the end
};

// The whole run; returns the exit status.
// programPath, when given, stands for the program's own path (the fuzz
// harness runs the program in a folder of its own).
int DRV_Main(int argc, char **argv, const char *programPath = nullptr);
