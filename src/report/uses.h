// The use sites of the names asked for (--uses): one line for each
// source line that uses the name, "file:line: user: text", in file and
// line order, as editors read an error list.
#pragma once
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct Answering;
struct AskedName;
struct FileNode;
struct ReportInput;
struct RunInput;
struct SymRec;

struct UseLine {
    const FileNode *file;
    int line;
    const SymRec *user;
    bool calls;   // one of its uses there calls the name (--real tells)
};

// The input files by the name the use sites keep, with their places, and
// the lines of the sources read, each when a use site first needs one:
// kept while one run's answers are written.
class UseSources {
public:
    explicit UseSources(const RunInput &input);
    // The lines of the uses of the name asked for, in file and line order.
    std::vector<UseLine> Lines(const AskedName &asked) const;
    // The text of a source line, its blanks at both ends cut, as the
    // file's bytes.
    const std::string &Text(const FileNode *file, int line);

private:
    std::unordered_map<const char *, std::pair<int, const FileNode *>> places;
    std::unordered_map<const FileNode *, std::vector<std::string>> texts;
};

void WriteUseSites(const ReportInput &in, Answering &state);
