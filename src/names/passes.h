// The registration pass and the reference pass over one input file.
#pragma once
#include <cstdio>

struct FileNode;
struct LinkNode;
struct Settings;
struct ScanEvents;

// The scan state of the thread set up for them; what the scans find is
// added to the name tree.
LinkNode *RegisterFile(int local);   // scan.curFile, alone
void ReferenceFile();                // scan.curFile, alone

// What a scan meets, done at once on the thread that registers (a
// scan done ahead notes it instead, to be done in file order).
ScanEvents &DirectScanEvents();

// The whole list, with the progress lines and messages in msgFp.
void RegisterFiles(FileNode *files, const Settings &settings, FILE *msgFp);
void ReferenceFiles(FileNode *files, const Settings &settings, FILE *msgFp);
