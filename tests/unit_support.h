// Helpers for the unit tests: a fresh program state and small source
// files to scan.
#pragma once
#include <cstdio>
#include <string>

#include "base/run_input.h"
#include "base/settings.h"
#include "decl/recognizer.h"

// Start values of every setting and table, messages captured in memory.
void UT_Reset();

// The recognizer the tests scan with, read by the test's settings, its
// events told as a pass tells them at once.
extern Recognizer scan;
// Where the test's records go: the regions of scan's events are its.
struct RecordPlace;
RecordPlace &UT_Place();
// A name as SYM_Get hands it on (kind: a SymKind).
Found UT_Found(const char *name, int kind, int line, bool inBraces = false);

// The settings and input of the test's run; the recognizer and the
// reports read them.
Settings &UT_Settings();
RunInput &UT_Input();
// What the test's reports read (PrepareRecords fills it), and the stream
// that UT_Report reads back.
struct ReportInput;
ReportInput &UT_Reports();
FILE *UT_ReportStream();

// Writes text to a temporary file and makes it the file being scanned
// (curFile, inFp), as a pass would; the scanner is not reset.
void UT_OpenSource(const std::string &text);
void UT_CloseSource();

// Adds a file with the given text to the input file list; returns its name.
const char *UT_AddFile(const std::string &text);

// Both passes over the input file list, file by file on this thread.
void UT_RunPasses();
// Both passes as the driver runs them: spread over the pool's threads
// unless it has one, with the progress lines in the messages.
void UT_RunListPasses();

// What has been written to the message stream and the report stream since
// UT_Reset, as bytes.
std::string UT_Messages();
std::string UT_Report();

// The first line where got and want differ, both shown; "" when they are
// the same.
std::string FirstDifference(const std::string &got, const std::string &want);
