// What a run reads: the input files in order, the roots of the call trees
// and the titles and files of their groups.  The driver fills it while it
// walks the arguments and list files; the passes and reports read it.
#pragma once
#include <string>
#include <vector>

struct LinkNode;

// One input file of the input file list.
struct FileNode {
    FileNode *next;
    const char *name;      // as given: the argument itself, or a list-file copy
    LinkNode *records;     // records its registration pass created
    unsigned char rules;   // the scan rules that read it (ScanRules), for the reference pass
    bool inUtf8;           // ... and its encoding, as the registration chose it
};

constexpr int ROOT_MAX = 53;     // a full table means too many roots

// A root of the call trees as every report takes it, read once from its
// entry: "+NAME" continues the open group, and with none open yet opens
// one, since group 0 would mean "never numbered".
struct Root {
    std::string name;         // NAME or FILE:NAME, without the "+"
    std::string bare;         // NAME alone, cut as the scanner cuts names
    bool continues = false;   // it opens no group of its own
    bool plus = false;        // written with a "+" (which the first root continues nothing with)
    int group = 0;            // its group's number, from 1
};
constexpr int GROUP_SLOTS = 21;

// A name of a list file's @comment, and its text.
struct NameComment {
    std::string name;   // cut as the scanner cuts names
    const char *text;
};

struct RunInput {
    FileNode *fileList = nullptr;
    // The tail is kept, so that a list of many thousand files is not
    // walked once per name.
    FileNode **fileTail = &fileList;
    const char *rootTbl[ROOT_MAX] = {};
    int rootCnt = 0;
    std::vector<Root> roots;   // the entries of rootTbl, read once the arguments are walked
    bool rootsNamed = false;   // -r named one: its tree is one of a question's answers
    const char *groupTitleTbl[GROUP_SLOTS] = {};
    const char *groupFileTbl[GROUP_SLOTS] = {};
    int groupCnt = 0;   // groups the list files opened
    // --callers: the names whose callers trees are written, in order, cut
    // as the roots are.
    std::vector<std::string> callersNames;
    // --uses: the names whose use sites are written, in order.
    std::vector<std::string> usesNames;
    // --path=A,B: the two names whose chains of uses are asked for.
    std::string pathFrom, pathTo;
    // The configuration files looked for, in order, and whether each was
    // read (--help tells them).
    std::vector<std::pair<std::string, bool>> configFiles;
    std::vector<std::string> listFiles;   // the list files read, by name
    // The list files' @word words and @comment names, in the order read:
    // taken into the known names and the name tree as the passes start.
    std::vector<const char *> words;
    std::vector<NameComment> comments;

    RunInput()
    {
        for (const char *&t : groupTitleTbl)
            t = "";
    }
    RunInput(const RunInput &) = delete;
    RunInput &operator=(const RunInput &) = delete;

    FileNode *AddFile(const char *name);
    // The group's title, "" for a group past the last slot.
    const char *GroupTitle(int k) const { return k >= 0 && k < GROUP_SLOTS ? groupTitleTbl[k] : ""; }
};

// The files of a list in an array, for the work shared out by file.
std::vector<FileNode *> FILE_Array(FileNode *list);
