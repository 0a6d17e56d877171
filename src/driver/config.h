// Where the configuration comes from: nrxt.cfg beside the program, then
// the user's own, read as list files before the arguments.
#pragma once
#include <string>

struct Run;

// The running program's own path, its links followed.
std::string CFG_ProgramPath(const char *argv0);
// nrxt.cfg beside the program (programPath, when given, stands for the
// program), which must be there, then the user's own when there is one.
void CFG_Read(Run &run, const char *argv0, const char *programPath);
// The language and output encoding that the user's configuration and the
// arguments ask for, put to use before any text is written.
void CFG_LookAhead(int argc, char **argv);
