// The configuration file and the @path / +path list files.
#pragma once
#include <string>

// Reads the whole file; an empty path reads standard input.
void LIST_Read(const std::string &path);
