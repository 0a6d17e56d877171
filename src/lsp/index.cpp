#include "lsp/index.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unistd.h>

#include <sqlite3.h>

#include "lsp/workspace.h"

namespace lsp {

// The run of --lsp-index writes the tables the server reads most each in
// a file of its own beside the main one, each in the order of the key it
// is read by: the uses by the name used, the callers and the callees of
// each name, the repeats by name, and the names' row ids by name and by
// file; they are attached.
static const char *const parts[] = {"uses", "callers", "callees", "repeats", "names_by_name", "names_by_file"};

std::unique_ptr<Index> Index::Open(const std::string &dbPath, const std::string &folder, std::string &why)
{
    std::unique_ptr<Index> index(new Index());
    index->path = dbPath;
    index->base = folder;
    if (!index->Load(why))
        return nullptr;
    return index;
}

void Index::Remove(const std::string &dbPath)
{
    unlink(dbPath.c_str());
    for (const char *part : parts)
        unlink((dbPath + "-" + part).c_str());
}

Index::~Index()
{
    AwaitSearch();
    for (sqlite3_stmt *st : statements)
        sqlite3_finalize(st);
    sqlite3_close(db);
    if (!path.empty())
        Remove(path);
}

// The parts attached, each by its table's name.
bool Index::Attach()
{
    // The files are the server's alone: no lock for each query.  They are
    // not mapped in memory: a page's first touch would cost more than its
    // read, and the memory of every page touched would stay the server's.
    if (sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    for (const char *part : parts) {
        std::string file = path + "-" + part;
        char *sql = sqlite3_mprintf("ATTACH DATABASE %Q AS %s_part", file.c_str(), part);
        int rc = sql ? sqlite3_exec(db, sql, nullptr, nullptr, nullptr) : SQLITE_NOMEM;
        sqlite3_free(sql);
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

sqlite3_stmt *Index::Prepare(const char *sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return nullptr;
    statements.push_back(st);
    return st;
}

static std::string ColumnText(sqlite3_stmt *st, int col)
{
    const unsigned char *s = sqlite3_column_text(st, col);
    return s ? reinterpret_cast<const char *>(s) : "";
}

// A name's row: its definition's place and the byte of it in its line,
// and its parents and children.
#define NAME_COLUMNS                                                                                           \
    "names.id, names.name, names.kind, names.file_id, names.line, names.number, names.comment, names.col, " \
    "names.parents, names.children"

static std::string Folded(const std::string &s)
{
    std::string f = s;
    for (char &c : f)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return f;
}

bool Index::Load(std::string &why)
{
    // One thread at a time uses it: no locks inside SQLite.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK || !Attach()) {
        why = db ? sqlite3_errmsg(db) : "out of memory";
        return false;
    }
    named = Prepare("SELECT " NAME_COLUMNS " FROM names_by_name b JOIN names ON names.id = b.id WHERE b.name = ? ORDER BY b.id");
    byId = Prepare("SELECT " NAME_COLUMNS " FROM names WHERE id = ?");
    repeats = Prepare("SELECT file_id, line FROM repeats WHERE name_id = ? ORDER BY place");
    usesOf = Prepare("SELECT parent_id, child_id, file_id, line, col FROM uses WHERE child_id = ? ORDER BY place");
    definedIn = Prepare("SELECT " NAME_COLUMNS " FROM names_by_file f JOIN names ON names.id = f.id WHERE f.file_id = ?"
                        " ORDER BY f.line, f.id");
    // The name's row of each caller or callee beside its ranges.
    callers = Prepare("SELECT " NAME_COLUMNS ", ranges FROM callers JOIN names ON names.id = caller_id"
                      " WHERE name_id = ? ORDER BY place");
    callees = Prepare("SELECT " NAME_COLUMNS ", ranges FROM callees JOIN names ON names.id = callee_id"
                      " WHERE name_id = ? ORDER BY place");
    group = Prepare("SELECT title FROM groups WHERE number = ?");
    sqlite3_stmt *fileRows = Prepare("SELECT id, path FROM files ORDER BY id");
    for (sqlite3_stmt *st : statements)
        if (!st) {
            why = sqlite3_errmsg(db);
            return false;
        }
    while (sqlite3_step(fileRows) == SQLITE_ROW) {
        size_t id = static_cast<size_t>(sqlite3_column_int(fileRows, 0));
        files.resize(std::max(files.size(), id + 1));
        files[id] = AbsolutePath(ColumnText(fileRows, 1), base);
        fileIds.emplace(files[id], static_cast<int>(id));
    }
    // The names of a kernel take seconds to sort: the index answers the
    // other requests meanwhile.
    searchList = std::thread([this] { LoadSearch(); });
    return true;
}

// On a connection of its own, read only: one connection is used by one
// thread at a time.  The folded names stand one after another in one
// text: a string of its own for each of millions would take more memory
// and time than the names themselves.
void Index::LoadSearch()
{
    sqlite3 *own = nullptr;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_open_v2(path.c_str(), &own, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(own, "SELECT id, name FROM names", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            const char *name = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
            size_t at = foldedText.size();
            for (const char *c = name ? name : ""; *c; c++)
                foldedText += static_cast<char>(tolower(static_cast<unsigned char>(*c)));
            folded.push_back({static_cast<uint32_t>(at), sqlite3_column_int(st, 0), Letters(foldedText.c_str() + at)});
            foldedText += '\0';
        }
    sqlite3_finalize(st);
    sqlite3_close(own);
    const char *text = foldedText.data();
    std::sort(folded.begin(), folded.end(), [text](const SearchName &a, const SearchName &b) {
        int c = strcmp(text + a.at, text + b.at);
        return c != 0 ? c < 0 : a.id < b.id;
    });
    // The text laid out again in that order: the search that reads every
    // name reads it from start to end.
    std::string sorted;
    sorted.reserve(foldedText.size());
    for (SearchName &f : folded) {
        const char *name = text + f.at;
        f.at = static_cast<uint32_t>(sorted.size());
        sorted.append(name, strlen(name) + 1);
    }
    foldedText.swap(sorted);
}

void Index::AwaitSearch() const
{
    if (searchList.joinable())
        searchList.join();
}

// The statement's rows, each read by take; the statement is left ready.
template <class Take> static void Rows(sqlite3_stmt *st, Take take)
{
    while (sqlite3_step(st) == SQLITE_ROW)
        take(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

static NameRow NameOf(sqlite3_stmt *st)
{
    NameRow r;
    r.id = sqlite3_column_int(st, 0);
    r.name = ColumnText(st, 1);
    r.kind = ColumnText(st, 2);
    r.fileId = sqlite3_column_int(st, 3);
    r.line = sqlite3_column_int(st, 4);
    r.number = ColumnText(st, 5);
    r.comment = ColumnText(st, 6);
    r.col = sqlite3_column_int(st, 7);
    r.parents = sqlite3_column_int(st, 8);
    r.children = sqlite3_column_int(st, 9);
    return r;
}

static UseRow UseOf(sqlite3_stmt *st)
{
    return {sqlite3_column_int(st, 0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 2), sqlite3_column_int(st, 3),
            sqlite3_column_int(st, 4)};
}

std::vector<NameRow> Index::Named(const std::string &name)
{
    std::vector<NameRow> out;
    sqlite3_bind_text(named, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    Rows(named, [&](sqlite3_stmt *st) { out.push_back(NameOf(st)); });
    return out;
}

bool Index::Name(int id, NameRow &row)
{
    bool found = false;
    sqlite3_bind_int(byId, 1, id);
    Rows(byId, [&](sqlite3_stmt *st) {
        row = NameOf(st);
        found = true;
    });
    return found;
}

std::vector<Place> Index::Repeats(int id)
{
    std::vector<Place> out;
    sqlite3_bind_int(repeats, 1, id);
    Rows(repeats, [&](sqlite3_stmt *st) { out.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1)}); });
    return out;
}

std::vector<UseRow> Index::UsesOf(int id)
{
    std::vector<UseRow> out;
    sqlite3_bind_int(usesOf, 1, id);
    Rows(usesOf, [&](sqlite3_stmt *st) { out.push_back(UseOf(st)); });
    return out;
}

void Index::EachUseOf(int id, const std::function<void(const UseRow &)> &take)
{
    sqlite3_bind_int(usesOf, 1, id);
    Rows(usesOf, [&](sqlite3_stmt *st) { take(UseOf(st)); });
}

void Index::EachCall(int id, bool incoming, const std::function<void(const NameRow &, const CallRange *, size_t)> &take)
{
    sqlite3_stmt *st = incoming ? callers : callees;
    sqlite3_bind_int(st, 1, id);
    NameRow r;
    Rows(st, [&](sqlite3_stmt *s) {
        r = NameOf(s);
        const void *blob = sqlite3_column_blob(s, 10);
        size_t n = static_cast<size_t>(sqlite3_column_bytes(s, 10)) / sizeof(CallRange);
        take(r, static_cast<const CallRange *>(blob), n);
    });
}

std::vector<NameRow> Index::DefinedIn(int fileId)
{
    std::vector<NameRow> out;
    sqlite3_bind_int(definedIn, 1, fileId);
    Rows(definedIn, [&](sqlite3_stmt *st) { out.push_back(NameOf(st)); });
    return out;
}

std::string Index::GroupTitle(int number)
{
    std::string title;
    sqlite3_bind_int(group, 1, number);
    Rows(group, [&](sqlite3_stmt *st) { title = ColumnText(st, 0); });
    return title;
}

// The letters a name holds, a bit each (the rest share one): a name that
// lacks one of the query's is passed over without a look at its text.
uint64_t Index::Letters(std::string_view s)
{
    uint64_t bits = 0;
    for (unsigned char c : s)
        bits |= uint64_t(1) << (c >= 'a' && c <= 'z' ? c - 'a' : c >= '0' && c <= '9' ? 26 + c - '0' : c == '_' ? 36 : 37);
    return bits;
}

// Whether the letters of q stand in s in their order.
static bool HoldsInOrder(std::string_view s, const std::string &q)
{
    size_t at = 0;
    for (char c : s)
        if (at < q.size() && c == q[at])
            at++;
    return at == q.size();
}

std::vector<int> Index::Search(const std::string &query, size_t limit) const
{
    AwaitSearch();
    std::string q = Folded(query);
    std::vector<int> out;
    auto text = [this](const SearchName &f) { return std::string_view(foldedText.data() + f.at); };
    auto it = std::lower_bound(folded.begin(), folded.end(), q,
                               [&](const SearchName &f, const std::string &key) { return text(f) < key; });
    for (; it != folded.end() && text(*it).compare(0, q.size(), q) == 0 && out.size() < limit; ++it)
        out.push_back(it->id);
    if (q.empty() || out.size() >= limit)
        return out;
    uint64_t wanted = Letters(q);
    for (size_t i = 0; i < folded.size() && out.size() < limit; i++) {
        const SearchName &f = folded[i];
        if ((f.letters & wanted) == wanted && text(f).compare(0, q.size(), q) != 0 && HoldsInOrder(text(f), q))
            out.push_back(f.id);
    }
    return out;
}

} // namespace lsp
