// The registration pass and the reference pass over one input file.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "base/fatal.h"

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

// The whole list, with the progress lines and messages in msgFp.  With
// --keep-going the registration pass goes on past a file that ends early
// and returns such files by their place in the list; the reference pass
// throws FileLeftOut for the first, since links made before it cannot be
// taken back: the run is made again without it.
std::vector<int> RegisterFiles(FileNode *files, const Settings &settings, FILE *msgFp);
void ReferenceFiles(FileNode *files, const Settings &settings, FILE *msgFp);

struct FileLeftOut {
    int place;          // in the list the pass was given
    std::string name;   // as given
    Fatal end;
};
