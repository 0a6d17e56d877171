// The configuration file and the @path / +path list files.
#pragma once
#include <string>

struct Run;

// Reads the whole file; an empty path reads standard input.
void LIST_Read(Run &run, const std::string &path);
