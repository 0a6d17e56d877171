// The registration pass and the reference pass over one input file.
#pragma once
#include "driver/jobs.h"

struct FileNode;
struct LinkNode;

extern PER_THREAD int passFlg;   // 0 registration, 1 reference

LinkNode *RegisterFile(int local);
void ReferenceFile();   // curFile, alone
void ReferenceFiles(FileNode *files);   // the whole list, with its progress lines
