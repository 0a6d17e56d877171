// The registration pass and the reference pass over one input file.
#pragma once

struct LinkNode;

extern int passFlg;   // 0 registration, 1 reference

LinkNode *RegisterFile(int local);
void ReferenceFile();
