// Output streams: opened, and checked when written (the files of a set
// are made and installed by OutputSet).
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

// A file created or truncated for writing, fully buffered; its descriptor
// in *fd when asked.
FILE *CHK_Open(const std::string &path, int *fd = nullptr);
// A stream over a descriptor opened for writing; it closes the descriptor.
FILE *CHK_Stream(int fd);
// A write to fp failed with err: the first such number is the stream's
// (CHK_Written ends the run with it).
void CHK_NoteWriteError(const FILE *fp, int err);
