/*
 * Appends input files to the run's list in order, and copies a list's node pointers into an array.
 */
#include "base/run_input.h"

#include "base/arena.h"

FileNode *RunInput::AddFile(const char *name)
{
    FileNode *node = CHK_New<FileNode>();
    node->name = name;
    node->rules = 0;
    node->inUtf8 = false;
    *fileTail = node;
    // The next file is linked through here; an empty list needs no special case.
    fileTail = &node->next;
    return node;
}

std::vector<FileNode *> FILE_Array(FileNode *list)
{
    std::vector<FileNode *> files;
    for (FileNode *f = list; f; f = f->next)
        files.push_back(f);
    return files;
}
