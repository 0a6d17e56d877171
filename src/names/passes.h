// The registration pass and the reference pass over one input file.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "decl/recognizer.h"

struct FileNode;
struct LinkNode;
struct PtrFacts;
struct Settings;

// One file alone, rd.curFile, read by rd's settings: what the scans find
// is added to the name tree.  With --real the reference pass's notes of
// calls through pointers go to sink (null: not kept).
LinkNode *RegisterFile(Recognizer &rd, int local);
void ReferenceFile(Recognizer &rd, PtrFacts *sink = nullptr);

// The whole list, with the progress lines and messages in msgFp.  With
// --keep-going the registration pass goes on past a file that ends early
// and returns such files by their place in the list; the reference pass
// throws FileLeftOut for the first, since links made before it cannot be
// taken back: the run is made again without it.  main is the recognizer
// of the thread that runs both passes: it reads the files the passes read
// in turn, and carries its state from the one pass to the other.
std::vector<int> RegisterFiles(Recognizer &main, FileNode *files, const Settings &settings, FILE *msgFp);
void ReferenceFiles(Recognizer &main, FileNode *files, const Settings &settings, FILE *msgFp);

struct FileLeftOut {
    int place;          // in the list the pass was given
    std::string name;   // as given
    Fatal end;
};
