// The run of the program: start values, the argument walk, the two passes
// over the input file list and the reports.
#pragma once
#include "base/per_thread.h"
#include <cstdio>
#include <string>
#include <vector>

struct LinkNode;
struct SymRec;

// One input file of the input file list.
struct FileNode {
    FileNode *next;
    const char *name;      // as given: the argument itself, or a list-file copy
    LinkNode *records;     // records its registration pass created
};

extern FileNode *fileList;
extern std::string listPath;
extern FILE *msgFp;        // message stream
extern FILE *outFp;        // report stream
extern PER_THREAD const char *curFile;
extern SymRec *treeRoot;

constexpr int ROOT_MAX = 53;     // a full table means too many roots
constexpr int GROUP_SLOTS = 21;
extern const char *rootTbl[ROOT_MAX];
extern int rootCnt;
extern const char *groupTitleTbl[GROUP_SLOTS];
extern const char *groupFileTbl[GROUP_SLOTS];
extern int groupCnt;

FileNode *FILE_Add(const char *name);
// The files of a list in an array, for the work shared out by file.
std::vector<FileNode *> FILE_Array(FileNode *list);

// The whole run; returns the exit status.
int DRV_Main(int argc, char **argv);
