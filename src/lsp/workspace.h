// The workspace of the language server: the folders the editor named, the
// program's files in them, and the saved text of those files, read when a
// request needs a line of it.
#pragma once
#include <cstddef>
#include <ctime>
#include <unordered_map>
#include <string>
#include <vector>

namespace lsp {

// A file: URI as a path, "" for another scheme; and back.
std::string PathOfUri(const std::string &uri);
std::string UriOfPath(const std::string &path);
// The path made absolute against base and rid of "." and "..".
std::string AbsolutePath(const std::string &path, const std::string &base);

// The configuration the server looks for at the root of the first folder.
constexpr const char *CONFIG_NAME = ".nrxt";

struct Workspace {
    std::vector<std::string> folders;   // absolute, without a trailing '/'

    bool Holds(const std::string &path) const;
    // Every .c and .h file under the folders, hidden folders and symbolic
    // links to folders left out, in name order folder by folder.
    std::vector<std::string> Sources() const;
    // The configuration's path, "" when there is none.
    std::string Config() const;
};

// Whether the list file at path names files of its own: then they are the
// program, as on a command line; else the server names every source.
// valueOption tells a long option that takes the next word as its value.
bool ListNamesFiles(const std::string &path, bool (*valueOption)(const char *));

// The units of the editor's columns (the position encoding agreed on).
enum class Units { UTF16, UTF8 };

// A file's saved text, split in lines; its bytes are UTF-8 when they are
// valid UTF-8, else code page 932 (as --input-encoding=auto reads them).
// Which, is looked at only for a line that is not ASCII: a request in a
// header of ten megabytes most often needs none.
struct Text {
    std::string bytes;
    std::vector<size_t> starts;   // of each line; one more at the end
    bool Utf8() const;
    time_t mtime = 0;
    long mtimeNs = 0;
    off_t size = 0;
    unsigned checked = 0;   // the request that last found it as read
    mutable int utf8 = -1;  // Utf8(), once it is known

    size_t Lines() const { return starts.size() - 1; }
    // Line n (from 0), without its line end.
    std::string Line(size_t n) const;
};

// The column of byte `at` of a line, in units.
int ColumnOf(const Text &text, const std::string &line, size_t at, Units units);
// The byte at column `col` of a line; false past its end.
bool ByteAt(const Text &text, const std::string &line, int col, Units units, size_t &at);
// The name that the byte at `at` stands in or ends, "" for none; start
// tells where it begins.
std::string NameAt(const std::string &line, size_t at, size_t &start);
// The n-th (from 0) whole-word occurrence of name in the line, the last
// one when there are fewer; npos when there is none.
size_t FindName(const std::string &line, const std::string &name, int nth);

// The texts read so far, read again when the file on the disk changed.
class Texts {
public:
    const Text *Get(const std::string &path);
    // At most about n bytes kept: past them, all are let go and read
    // again when asked for.
    void Trim(size_t n)
    {
        if (bytes > n) {
            texts.clear();
            bytes = 0;
        }
    }
    // A request begins: each file is looked at on the disk once in it.
    void NextRequest() { request++; }

private:
    std::unordered_map<std::string, Text> texts;
    size_t bytes = 0;
    unsigned request = 1;
};

} // namespace lsp
