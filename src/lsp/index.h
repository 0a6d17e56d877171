// The index the server answers from: the database that a run of nrxt
// with --db wrote over the workspace, read only, and the names in memory
// for the symbol search.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "report/use_columns.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lsp {

struct NameRow {
    int id = 0;
    std::string name, kind;
    int fileId = 0;   // 0 for a name defined nowhere
    int line = 0;
    std::string number, comment;
    int col = -1;           // of the name in its line, as UseRow's
    int parents = 0, children = 0;   // its links in T02
};

// A use of a name: who uses it, where; col is the byte of the line where
// it stands, as the run found it (report/use_columns.h: -1 nowhere on the
// line, -2 after bytes that are not ASCII, to be counted from the line).
struct UseRow {
    int parentId, childId, fileId, line, col;
};

struct Place {
    int fileId, line;
};

class Index {
public:
    // The database at path, its relative file paths taken from base; null
    // with why when it cannot be read.  The file is the index's own: it is
    // removed with it.
    static std::unique_ptr<Index> Open(const std::string &dbPath, const std::string &folder, std::string &why);
    // The database's files, its parts with it.
    static void Remove(const std::string &dbPath);
    ~Index();

    std::vector<NameRow> Named(const std::string &name);
    bool Name(int id, NameRow &row);
    std::vector<Place> Repeats(int id);
    std::vector<UseRow> UsesOf(int id);   // in file order
    // The uses of id in file order, each given to take as it is read.
    void EachUseOf(int id, const std::function<void(const UseRow &)> &take);
    // The callers of id (incoming) or its callees in the order of their
    // first use, each given to take with the places of its uses, as read.
    void EachCall(int id, bool incoming, const std::function<void(const NameRow &, const CallRange *, size_t)> &take);
    std::vector<NameRow> DefinedIn(int fileId);
    std::string GroupTitle(int number);
    // The names that start with query, then those that hold its letters in
    // order, either case; at most limit.
    std::vector<int> Search(const std::string &query, size_t limit) const;

    const std::string &FilePath(int id) const { return files[static_cast<size_t>(id)]; }
    int FileId(const std::string &file) const
    {
        auto it = fileIds.find(file);
        return it == fileIds.end() ? 0 : it->second;
    }
    size_t FileCount() const { return files.size() - 1; }

private:
    Index() = default;
    bool Load(std::string &why);
    bool Attach();
    void LoadSearch();
    void AwaitSearch() const;
    sqlite3_stmt *Prepare(const char *sql);

    std::string path, base;
    sqlite3 *db = nullptr;
    std::vector<sqlite3_stmt *> statements;
    sqlite3_stmt *named, *byId, *repeats, *usesOf, *definedIn, *group, *callers, *callees;
    std::vector<std::string> files{""};   // by id, absolute
    std::unordered_map<std::string, int> fileIds;
    // For the search: every name folded to lower case, each ended by a
    // 0, and the names in the order of their folded text (then of id):
    // where each stands in the text, its id and its letters.
    struct SearchName {
        uint32_t at;
        int id;
        uint64_t letters;
    };
    std::string foldedText;
    std::vector<SearchName> folded;
    mutable std::thread searchList;  // makes the two above
    static uint64_t Letters(std::string_view s);
};

} // namespace lsp
