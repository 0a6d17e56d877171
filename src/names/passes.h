// The registration pass and the reference pass over one input file.
#pragma once
#include "base/per_thread.h"

struct FileNode;
struct LinkNode;

extern PER_THREAD int passFlg;   // 0 registration, 1 reference

LinkNode *RegisterFile(int local);   // curFile, alone
void RegisterFiles(FileNode *files, int local);   // the whole list, with its progress lines

// What the registration scan does beyond reading: on the main thread at
// once, on a worker noted to be done in file order.
void REG_RegionEnd(int line);   // a top-level brace closed; the next piece may start at line
// symLine is about to take lineNo, for name (inBody: see SYM_KnownInBody).
void REG_LineFrom(const char *name, bool inBody);
void REG_IgnoredDefine(int line, const char *name);
void REG_BraceMismatch(int ifLine, int line, int ifDir, int dir);
void ReferenceFile();   // curFile, alone
void ReferenceFiles(FileNode *files);   // the whole list, with its progress lines
