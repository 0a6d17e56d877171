// Output files: opened, checked when written, and reports written over
// the old ones in place.
#pragma once
#include <cstdio>
#include <string>

#include "base/fatal.h"

// A closed standard stream is replaced by one that fails every transfer,
// so that a file opened later cannot take its number, and reading a list
// from a closed standard input or writing reports to a closed standard
// output is an error rather than silence.
void CHK_GuardStdStreams();

// fprintf for a message written in great numbers (a repeated definition):
// only %s and %d, at the cost of copying their text.  fmt is always one of
// the program's own texts.
void CHK_Printf(FILE *fp, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// Ends the run when a stream that received output could not write it all;
// the message goes to `to`.
void CHK_Written(FILE *fp, const char *name, Fatal::To to = Fatal::MESSAGES);

// A file created or truncated, fully buffered.
FILE *CHK_Open(const std::string &path, const char *mode);
// A report file: created, or written over the old one in place, fully
// buffered.  CHK_CutOver cuts it where the writing ended; an end of the run
// before that (exit, or a signal that stops the program) cuts it there too,
// so that no part of an old report is ever left after the new one.
FILE *CHK_OpenOver(const std::string &path);
// After CHK_Written: false, with errno, when the file could not be cut.
bool CHK_CutOver(FILE *fp);
