// The use sites of the names asked for (--uses): one line for each
// source line that uses the name, "file:line: user: text", in file and
// line order, as editors read an error list.
#pragma once
#include <string>
#include <vector>

struct FileNode;
struct SymRec;
struct AskedName;

struct UseLine {
    const FileNode *file;
    int line;
    const SymRec *user;
    bool calls;   // one of its uses there calls the name (--real tells)
};

// The lines of the uses of the name asked for, in file and line order.
std::vector<UseLine> USE_Lines(const AskedName &asked);
// The text of a source line, its blanks at both ends cut, as the file's
// bytes.
const std::string &USE_Text(const FileNode *file, int line);
void WriteUseSites();
