// How this nrxt was built, for the second line of --version: a bug report
// that quotes it tells which program ran.
#pragma once
#include <string>

// "build: <type>, <compiler> <version>, <SQLite or not>\n".
std::string BUILD_Note();
