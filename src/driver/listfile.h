// The configuration file and the @path / +path list files.
#pragma once
#include <cstdio>
#include <string>

struct Run;
struct RunInput;

// Reads the whole file; an empty path reads standard input.  Its words
// and comments are kept in the run's input.
void LIST_Read(Run &run, const std::string &path);
// The list files' words and comments taken into the known names and the
// name tree, as the passes start.
void LIST_TakeNames(const RunInput &input, FILE *msgFp);
