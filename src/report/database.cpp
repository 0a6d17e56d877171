#include "report/database.h"

#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>

#include "base/encoding.h"
#include "base/fatal.h"
#include "base/jobs.h"
#include "base/texts.h"
#include "base/open_hash.h"
#include "names/tree.h"
#include "report/kinds.h"
#include "report/numbering.h"
#include "report/primitives.h"
#include "report/record_ids.h"
#include "report/use_columns.h"
#include "scan/token.h"

// Every database nrxt writes carries SQLite's application id "nrxt":
// another program's file is never taken for one.
#define DB_APPLICATION_ID_TEXT "1852995700"
static const uint32_t DB_APPLICATION_ID = 0x6E727874;

// The tables, then the rows in one transaction, with no journal, since
// the file is new and is installed only once whole.  With --real a link
// and a use also know whether they call the name or only name it (a
// callback, a table entry): CALLED stands where that column goes.
static const char schema[] =
    "PRAGMA application_id = " DB_APPLICATION_ID_TEXT ";"
    "PRAGMA journal_mode = OFF;"
    "PRAGMA synchronous = OFF;"
    "PRAGMA locking_mode = EXCLUSIVE;"
    "PRAGMA cache_size = -65536;"
    "CREATE TABLE files(id INTEGER PRIMARY KEY, path TEXT NOT NULL);"
    "CREATE TABLE names(id INTEGER PRIMARY KEY, name TEXT NOT NULL, kind TEXT NOT NULL,"
    " file_id INTEGER REFERENCES files(id), line INTEGER, number TEXT, comment TEXT);"
    "CREATE TABLE repeats(name_id INTEGER NOT NULL REFERENCES names(id),"
    " file_id INTEGER REFERENCES files(id), line INTEGER);"
    "CREATE TABLE links(parent_id INTEGER NOT NULL REFERENCES names(id),"
    " child_id INTEGER NOT NULL REFERENCES names(id),CALLED PRIMARY KEY(parent_id, child_id)) WITHOUT ROWID;"
    // The key's columns come first: SQLite 3.40's integrity_check takes the
    // NOT NULL columns after them in a table WITHOUT ROWID for NULL.
    "CREATE TABLE uses(child_id INTEGER NOT NULL REFERENCES names(id), place INTEGER NOT NULL,"
    " parent_id INTEGER NOT NULL REFERENCES names(id), file_id INTEGER REFERENCES files(id), line INTEGER,"
    "CALLED PRIMARY KEY(child_id, place)) WITHOUT ROWID;"
    "CREATE TABLE groups(number INTEGER PRIMARY KEY, title TEXT NOT NULL);"
    "CREATE TABLE roots(group_number INTEGER NOT NULL REFERENCES groups(number), position INTEGER NOT NULL,"
    " name TEXT NOT NULL, name_id INTEGER REFERENCES names(id));"
    "BEGIN;";
// The indexes, each made in its part where its entries cost least: the
// names' before their rows, which come in name order (the byte order of
// the names) and so go in at its end; the links' once their rows are in,
// sorted by SQLite on threads of its own in runs of the cache's size.
// The rows of every table go in at the end of its tree: a small cache
// does.
static const char namesIndex[] = "CREATE INDEX names_by_name ON names(name);";
static const char linksIndex[] = "CREATE INDEX links_by_child ON links(child_id);";
static const char smallCache[] = "PRAGMA cache_size = -4096;";
// Pages of 16 KiB: the rows of the big tables take a quarter of the pages
// that SQLite's 4 KiB would give them, and go in a fifth faster; a small
// database is a few pages larger.
static const char pageSize[] = "PRAGMA page_size = 16384;";

// With --real, the calls through pointers (names/pointers.h): the
// functions stored in members and arrays, the calls through members, and
// the links made between them, each with its places.  A type is empty
// where the declarations did not tell it, "[]" for an array of functions.
static const char pointerTables[] =
    "CREATE TABLE registrations(function_id INTEGER NOT NULL REFERENCES names(id),"
    " user_id INTEGER REFERENCES names(id), member TEXT NOT NULL, type TEXT NOT NULL,"
    " file_id INTEGER REFERENCES files(id), line INTEGER);"
    "CREATE TABLE dispatches(user_id INTEGER NOT NULL REFERENCES names(id), member TEXT NOT NULL,"
    " type TEXT NOT NULL, file_id INTEGER REFERENCES files(id), line INTEGER);"
    "CREATE TABLE pointer_calls(caller_id INTEGER NOT NULL REFERENCES names(id),"
    " callee_id INTEGER NOT NULL REFERENCES names(id), member TEXT NOT NULL, type TEXT NOT NULL,"
    " dispatch_file_id INTEGER REFERENCES files(id), dispatch_line INTEGER,"
    " registration_file_id INTEGER REFERENCES files(id), registration_line INTEGER);";

// The schema, with the called columns and the tables of the calls
// through pointers, or without.
static std::string Schema(bool called)
{
    std::string sql = schema;
    for (size_t at; (at = sql.find("CALLED")) != std::string::npos;)
        sql.replace(at, 6, called ? " called INTEGER NOT NULL," : "");
    if (called)
        sql.insert(sql.rfind("BEGIN;"), pointerTables);
    return sql;
}

// The language server's database (--lsp-index) is written in parts, each
// a file of its own beside the main one (path + "-" + its table) on a
// thread of its own, its rows in the order of the key its queries take:
// no index is made after them.  The server attaches the parts to the main
// file, which keeps the names by row id and the other tables.  The uses
// are the table of --db with the byte of each in its line (col); the
// others are the server's own: the callers and the callees of each name,
// the repeated definitions by name (place their order), the
// names' row ids by name and by file and line.
static const char serverTables[] =
    "CREATE TABLE callers(name_id INTEGER NOT NULL, place INTEGER NOT NULL, caller_id INTEGER NOT NULL,"
    " ranges BLOB NOT NULL, PRIMARY KEY(name_id, place)) WITHOUT ROWID;"
    "CREATE TABLE callees(name_id INTEGER NOT NULL, place INTEGER NOT NULL, callee_id INTEGER NOT NULL,"
    " ranges BLOB NOT NULL, PRIMARY KEY(name_id, place)) WITHOUT ROWID;"
    "CREATE TABLE repeats(name_id INTEGER NOT NULL, place INTEGER NOT NULL, file_id INTEGER, line INTEGER,"
    " PRIMARY KEY(name_id, place)) WITHOUT ROWID;"
    "CREATE TABLE names_by_name(name TEXT NOT NULL, id INTEGER NOT NULL, PRIMARY KEY(name, id)) WITHOUT ROWID;"
    "CREATE TABLE names_by_file(file_id INTEGER NOT NULL, line INTEGER NOT NULL, id INTEGER NOT NULL,"
    " PRIMARY KEY(file_id, line, id)) WITHOUT ROWID;";

// The rows of a part go in at the end of its tree: a few pages of cache
// do for each, and the parts are many at once.
static const char partCache[] = "PRAGMA cache_size = -8192;";

// The sorter of CREATE INDEX on threads of its own.
static const char sortThreads[] = "PRAGMA threads = 4;";

// The statement "CREATE TABLE table(...);" of a schema.
static std::string TableSql(const std::string &sql, const std::string &table)
{
    size_t at = sql.find("CREATE TABLE " + table + "(");
    return sql.substr(at, sql.find(';', at) + 1 - at);
}

// The schema's pragmas, up to its first table.
static std::string Pragmas(const std::string &sql) { return sql.substr(0, sql.find("CREATE TABLE")); }

namespace {
// The row ids of the files and names, shared by the parts of a database.
struct Ids {
    std::unordered_map<const char *, int> fileId;
    RecordIds nameId;
};

struct Db {
    sqlite3 *db = nullptr;
    const std::string &shownAs;   // the path the user named, for messages
    const ReportInput &in;        // the numbered records and the run's input
    const TreeNumbers &numbers;
    Ids own;
    std::unordered_map<const char *, int> &fileId;
    RecordIds &nameId;

    Db(const std::string &as, const ReportInput &i, const TreeNumbers &n)
        : shownAs(as), in(i), numbers(n), fileId(own.fileId), nameId(own.nameId)
    {
    }
    // A part, with the ids of the whole.
    Db(const std::string &as, Db &whole)
        : shownAs(as), in(whole.in), numbers(whole.numbers), fileId(whole.fileId), nameId(whole.nameId)
    {
    }
    ~Db() { sqlite3_close(db); }

    // A write that the system refused ends the run with its error number
    // (ENOSPC, EFBIG, EIO), as the reports do; anything else with 1.
    [[noreturn]] void Fail() const
    {
        const char *why = db ? sqlite3_errmsg(db) : "out of memory";
        FATAL_Throw(SystemError(), Fatal::MESSAGES, TXT_DB_FAILED, ENC_Out(shownAs.c_str()), why);
    }
    // SQLite keeps the system's number only where the call that failed set
    // one: a write cut short tells none, a full disk is then ENOSPC.
    int SystemError() const
    {
        if (!db)
            return 1;
        int code = sqlite3_errcode(db) & 0xff;
        int err = sqlite3_system_errno(db);
        if (code != SQLITE_FULL && code != SQLITE_IOERR && code != SQLITE_CANTOPEN)
            return 1;
        if (err > 0 && err < 256)
            return err;
        return code == SQLITE_FULL ? ENOSPC : code == SQLITE_IOERR ? EIO : 1;
    }
    void Exec(const char *sql) const
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail();
    }
    sqlite3_stmt *Prepare(const char *sql) const
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            Fail();
        return st;
    }
    void Step(sqlite3_stmt *st) const
    {
        if (sqlite3_step(st) != SQLITE_DONE)
            Fail();
        sqlite3_reset(st);
    }
};

// A statement, finalized however the writing ends.
struct Statement {
    sqlite3_stmt *st;
    ~Statement() { sqlite3_finalize(st); }
};

// Text in UTF-8 whatever the encodings of the run.  Every text bound
// outlives its row's step: plain ASCII, the most of them, is bound as it
// stands, with no copy.
void BindText(sqlite3_stmt *st, int col, const char *s)
{
    if (!s) {
        sqlite3_bind_null(st, col);
        return;
    }
    size_t n = strlen(s);
    if (ENC_IsAsciiBytes(s, n)) {
        sqlite3_bind_text(st, col, s, static_cast<int>(n), SQLITE_STATIC);
        return;
    }
    std::string u = ENC_Utf8(s);
    sqlite3_bind_text(st, col, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

// The row id of an input file, 0 for a name of no file ("----").
int FileIdOf(const Db &d, const char *file)
{
    auto it = file ? d.fileId.find(file) : d.fileId.end();
    return it == d.fileId.end() ? 0 : it->second;
}

void BindFile(const Db &d, sqlite3_stmt *st, int col, const char *file)
{
    if (int id = FileIdOf(d, file))
        sqlite3_bind_int(st, col, id);
    else
        sqlite3_bind_null(st, col);
}

void WriteFiles(Db &d)
{
    Statement s{d.Prepare("INSERT INTO files(id, path) VALUES(?, ?)")};
    int id = 0;
    for (const FileNode *f = d.in.input->fileList; f; f = f->next) {
        d.fileId.emplace(f->name, ++id);
        sqlite3_bind_int(s.st, 1, id);
        BindText(s.st, 2, f->name);
        d.Step(s.st);
    }
}

// A name's row id is its place in name order, from 1.
void NumberRows(Db &d)
{
    int id = 0;
    d.nameId.Size(d.in.records.size());
    for (const SymRec *rec : d.in.records)
        d.nameId.Add(rec, ++id);
}

// The places (from 0) of the keys in the order of the keys, those of one
// key in their own order: a counting sort, as the keys are row ids from 0
// to most.
std::vector<unsigned> OrderBy(const std::vector<int> &keys, size_t most)
{
    std::vector<unsigned> start(most + 2, 0);
    for (int k : keys)
        start[static_cast<size_t>(k) + 1]++;
    for (size_t k = 1; k < start.size(); k++)
        start[k] += start[k - 1];
    std::vector<unsigned> order(keys.size());
    for (size_t i = 0; i < keys.size(); i++)
        order[start[static_cast<size_t>(keys[i])]++] = static_cast<unsigned>(i);
    return order;
}

// What the server's names hold beside those of --db, by row id from 1:
// the byte of each in its definition's line (use_columns.h), and how many
// parents and children its links give it.
struct ServerFacts {
    std::vector<int> cols, parents, children;
};

// A name as it stands, where it is ASCII already.
void BindName(sqlite3_stmt *st, int col, const SymRec *rec)
{
    if (rec->nameAscii)
        sqlite3_bind_text(st, col, rec->name, -1, SQLITE_STATIC);
    else
        BindText(st, col, rec->name);
}


// The names, and the repeated definitions of each unless a part of its
// own takes them; the server's with its facts last.
void WriteNames(Db &d, bool repeats, const ServerFacts *facts = nullptr)
{
    Statement s{d.Prepare(facts ? "INSERT INTO names(id, name, kind, file_id, line, number, comment, col, parents, children)"
                                  " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                                : "INSERT INTO names(id, name, kind, file_id, line, number, comment) VALUES(?, ?, ?, ?, ?, ?, ?)")};
    Statement r{repeats ? d.Prepare("INSERT INTO repeats(name_id, file_id, line) VALUES(?, ?, ?)") : nullptr};
    int id = 0;
    for (const SymRec *rec : d.in.records) {
        ++id;
        sqlite3_bind_int(s.st, 1, id);
        BindName(s.st, 2, rec);
        sqlite3_bind_text(s.st, 3, KIND_Word(rec->kind), -1, SQLITE_STATIC);
        BindFile(d, s.st, 4, rec->file);
        sqlite3_bind_int(s.st, 5, rec->line);
        char ref[32];
        if (rec->group > 0) {
            RefNumber(ref, sizeof ref, rec->group, rec->seq);
            sqlite3_bind_text(s.st, 6, ref, -1, SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(s.st, 6);
        }
        BindText(s.st, 7, rec->comment);
        if (facts) {
            size_t at = static_cast<size_t>(id);
            sqlite3_bind_int(s.st, 8, facts->cols[at - 1]);
            sqlite3_bind_int(s.st, 9, facts->parents[at]);
            sqlite3_bind_int(s.st, 10, facts->children[at]);
        }
        d.Step(s.st);
        for (const DupNode *dup = repeats ? rec->dups : nullptr; dup; dup = dup->next) {
            sqlite3_bind_int(r.st, 1, id);
            BindFile(d, r.st, 2, dup->file);
            sqlite3_bind_int(r.st, 3, dup->line);
            d.Step(r.st);
        }
    }
}

// The server's repeated definitions, by name and then in their order.
void WriteRepeats(Db &d)
{
    Statement r{d.Prepare("INSERT INTO repeats(name_id, place, file_id, line) VALUES(?, ?, ?, ?)")};
    int id = 0;
    for (const SymRec *rec : d.in.records) {
        ++id;
        int place = 0;
        for (const DupNode *dup = rec->dups; dup; dup = dup->next) {
            sqlite3_bind_int(r.st, 1, id);
            sqlite3_bind_int(r.st, 2, ++place);
            BindFile(d, r.st, 3, dup->file);
            sqlite3_bind_int(r.st, 4, dup->line);
            d.Step(r.st);
        }
    }
}

// The server's row ids by name.  The records stand in the byte order of
// their names, so the rows go in at the end of the tree (but for names
// whose UTF-8 sorts apart from their code page 932).
void WriteNamesByName(Db &d)
{
    Statement s{d.Prepare("INSERT INTO names_by_name(name, id) VALUES(?, ?)")};
    int id = 0;
    for (const SymRec *rec : d.in.records) {
        BindName(s.st, 1, rec);
        sqlite3_bind_int(s.st, 2, ++id);
        d.Step(s.st);
    }
}

// Rows of whole numbers (NULL for 0) inserted many to a statement: the
// cost of a step is mostly its own, not its row's.
class Batch {
public:
    // In the columns of valueCols (a bit each) 0 is a value; elsewhere it
    // is an id that is none, written as NULL.
    Batch(const Db &db, const char *table, int columns, unsigned valueCols = 0) : d(db), cols(columns), values(valueCols)
    {
        full = Make(table, ROWS);
        one = Make(table, 1);
    }
    ~Batch()
    {
        sqlite3_finalize(full);
        sqlite3_finalize(one);
    }
    void Row(std::initializer_list<int> row)
    {
        for (int v : row)
            pending.push_back(v);
        if (pending.size() == static_cast<size_t>(ROWS * cols))
            Flush(full, ROWS);
    }
    void Finish()
    {
        for (size_t at = 0; at < pending.size(); at += static_cast<size_t>(cols)) {
            for (int c = 0; c < cols; c++)
                Bind(one, c, pending[at + static_cast<size_t>(c)]);
            d.Step(one);
        }
        pending.clear();
    }

private:
    static constexpr int ROWS = 128;
    const Db &d;
    int cols;
    unsigned values;
    sqlite3_stmt *full, *one;
    std::vector<int> pending;

    sqlite3_stmt *Make(const char *table, int rows) const
    {
        std::string sql = std::string("INSERT INTO ") + table + " VALUES";
        for (int r = 0; r < rows; r++) {
            sql += r ? ",(" : "(";
            for (int c = 0; c < cols; c++)
                sql += c ? ",?" : "?";
            sql += ")";
        }
        return d.Prepare(sql.c_str());
    }
    // The parameter at (from 0) of a statement of whole rows, whose column
    // is at % cols.
    void Bind(sqlite3_stmt *st, int at, int v) const
    {
        if (v || (values >> (at % cols) & 1))
            sqlite3_bind_int(st, at + 1, v);
        else
            sqlite3_bind_null(st, at + 1);
    }
    void Flush(sqlite3_stmt *st, int rows)
    {
        for (int i = 0; i < rows * cols; i++)
            Bind(st, i, pending[static_cast<size_t>(i)]);
        d.Step(st);
        pending.clear();
    }
};

// fn(k, from, to) for each piece k of the SPREAD pieces of [0, n), on
// threads of their own beside the reports' pool: each id lookup of
// millions of uses waits on memory, and a few threads wait at once.  A
// piece whose thread the system does not give is done here.  fn makes no
// allocation: it cannot throw.
constexpr size_t SPREAD = 4;
void Spread(size_t n, const std::function<void(size_t, size_t, size_t)> &fn)
{
    std::vector<std::thread> threads;
    std::vector<size_t> here{0};
    for (size_t k = 1; k < SPREAD; k++)
        if (!JOB_StartThread(threads, [&fn, n, k] { fn(k, n * k / SPREAD, n * (k + 1) / SPREAD); }))
            here.push_back(k);
    for (size_t k : here)
        fn(k, n * k / SPREAD, n * (k + 1) / SPREAD);
    JOB_JoinAll(threads);
}

// The links of one record as the database has them: each child once, and
// with --real whether one of its uses calls it; the links through pointers
// have a table of their own.  called is the caller's, kept from one record
// to the next.
template <class Visit>
void EachLink(const SymRec *rec, bool real, std::unordered_map<const SymRec *, bool> &called, Visit visit)
{
    if (!real) {
        for (const LinkNode *l = rec->callees; l; l = l->next)
            if (IsLastLink(l))
                visit(l->rec, false);
        return;
    }
    if (!rec->callees)
        return;   // most names use none: the map is not even cleared
    called.clear();
    bool ptr = false;
    for (const LinkNode *l = rec->callees; l; l = l->next) {
        if (l->ptr)
            ptr = true;
        else
            called[l->rec] |= !l->ref;
    }
    for (const LinkNode *l = rec->callees; l; l = l->next) {
        if (l->ptr || !(ptr ? called.count(l->rec) : IsLastLink(l)))
            continue;
        visit(l->rec, called[l->rec]);
        if (ptr)
            called.erase(l->rec);   // once
    }
}

// With --real: a link calls its child when one of its uses does.
void WriteCalledLinks(Db &d)
{
    Batch b(d, "links(parent_id, child_id, called)", 3, 1u << 2);
    std::unordered_map<const SymRec *, bool> called;
    for (const SymRec *rec : d.in.records)
        EachLink(rec, true, called,
                 [&](const SymRec *child, bool calls) { b.Row({d.nameId[rec], d.nameId[child], calls ? 1 : 0}); });
    b.Finish();
}

// How many parents and children each name has in T02 (its links), by row
// id: the server tells them without a look at the links.
struct LinkCounts {
    std::vector<int> parents, children;
};

LinkCounts CountLinks(const Db &d)
{
    const std::vector<SymRec *> &recs = d.in.records;
    LinkCounts n{std::vector<int>(recs.size() + 1), std::vector<int>(recs.size() + 1)};
    std::unordered_map<const SymRec *, bool> called;
    for (size_t i = 0; i < recs.size(); i++)
        EachLink(recs[i], d.in.settings->realFlg, called, [&](const SymRec *child, bool) {
            n.children[i + 1]++;
            n.parents[static_cast<size_t>(d.nameId[child])]++;
        });
    return n;
}

void BindId(sqlite3_stmt *st, int col, int id)
{
    if (id)
        sqlite3_bind_int(st, col, id);
    else
        sqlite3_bind_null(st, col);
}

void BindPlace(const Db &d, sqlite3_stmt *st, int col, const char *file, int line)
{
    BindFile(d, st, col, file);
    sqlite3_bind_int(st, col + 1, line);
}

// With --real: the registrations, dispatch sites and calls through
// pointers, in file order.
void WritePointerCalls(Db &d)
{
    const PointerCalls &p = nameDb.pointers;
    Statement r{d.Prepare("INSERT INTO registrations(function_id, user_id, member, type, file_id, line) VALUES(?, ?, ?, ?, ?, ?)")};
    for (const PtrRegistration &g : p.registrations) {
        sqlite3_bind_int(r.st, 1, d.nameId[g.fn]);
        BindId(r.st, 2, g.user ? d.nameId[g.user] : 0);
        BindText(r.st, 3, g.member.c_str());
        BindText(r.st, 4, g.type.c_str());
        BindPlace(d, r.st, 5, g.file, g.line);
        d.Step(r.st);
    }
    Statement s{d.Prepare("INSERT INTO dispatches(user_id, member, type, file_id, line) VALUES(?, ?, ?, ?, ?)")};
    for (const PtrDispatch &g : p.dispatches) {
        sqlite3_bind_int(s.st, 1, d.nameId[g.user]);
        BindText(s.st, 2, g.member.c_str());
        BindText(s.st, 3, g.type.c_str());
        BindPlace(d, s.st, 4, g.file, g.line);
        d.Step(s.st);
    }
    Statement c{d.Prepare("INSERT INTO pointer_calls VALUES(?, ?, ?, ?, ?, ?, ?, ?)")};
    for (const PtrCall &k : p.calls) {
        const PtrDispatch &at = p.dispatches[k.dispatch];
        const PtrRegistration &g = p.registrations[k.registration];
        sqlite3_bind_int(c.st, 1, d.nameId[k.caller]);
        sqlite3_bind_int(c.st, 2, d.nameId[k.callee]);
        BindText(c.st, 3, at.member.c_str());
        BindText(c.st, 4, at.type.empty() ? g.type.c_str() : at.type.c_str());
        BindPlace(d, c.st, 5, at.file, at.line);
        BindPlace(d, c.st, 7, g.file, g.line);
        d.Step(c.st);
    }
}

// The children of T02: each name a record uses, once.
void WriteLinks(Db &d)
{
    if (d.in.settings->realFlg) {
        WriteCalledLinks(d);
        return;
    }
    Batch b(d, "links(parent_id, child_id)", 2);
    for (const SymRec *rec : d.in.records)
        for (const LinkNode *l = rec->callees; l; l = l->next)
            if (IsLastLink(l))
                b.Row({d.nameId[rec], d.nameId[l->rec]});
    b.Finish();
}

// A use's row: its place in file order (from 1), whether it calls its
// name (--real), the row ids of its user and file, its line.
struct UseRow {
    unsigned place : 31, called : 1;
    int parent, file, line;
};

// The uses' rows in the order of their table's key, the used name and
// then the use's place in file order, laid out by threads of their own:
// each counts the uses of each name in its piece of the uses, then puts
// its rows in place, after those of the pieces before it.
struct UseRows {
    std::vector<UseRow> rows;
    std::vector<unsigned> start;   // where the rows of each name id begin, and the end

    explicit UseRows(const Db &d)
    {
        const std::vector<UseSite> &uses = nameDb.uses;
        size_t names = d.in.records.size() + 1;   // ids from 0, for none
        // Of each piece and name id: its uses counted, then where the next
        // of them goes.
        std::vector<std::vector<unsigned>> at(SPREAD, std::vector<unsigned>(names));
        Spread(uses.size(), [&](size_t k, size_t from, size_t to) {
            for (size_t i = from; i < to; i++)
                at[k][static_cast<size_t>(d.nameId[uses[i].used])]++;
        });
        start.resize(names + 1);
        unsigned next = 0;
        for (size_t c = 0; c < names; c++) {
            start[c] = next;
            for (size_t k = 0; k < SPREAD; k++) {
                unsigned count = at[k][c];
                at[k][c] = next;
                next += count;
            }
        }
        start[names] = next;
        rows.resize(uses.size());
        Spread(uses.size(), [&](size_t k, size_t from, size_t to) {
            // The uses come in file order: a file's id is looked up once.
            const char *file = nullptr;
            int fileId = 0;
            for (size_t i = from; i < to; i++) {
                const UseSite &u = uses[i];
                if (i == from || u.file != file)
                    file = u.file, fileId = FileIdOf(d, file);
                UseRow &row = rows[at[k][static_cast<size_t>(d.nameId[u.used])]++];
                row.place = static_cast<unsigned>(i + 1);
                row.called = !u.ref;
                row.parent = d.nameId[u.user];
                row.file = fileId;
                row.line = u.line;
            }
        });
    }
};

// In the order of their table's key, the used name and then the use's
// place in file order: the rows go in at the end of the tree, and the
// table is its own index by the used name.  The server's have the byte
// of each in its line (use_columns.h) last.
void WriteUses(Db &d, bool columns)
{
    std::vector<int> cols;
    if (columns)
        cols = UseColumns();
    UseRows sorted(d);
    bool real = d.in.settings->realFlg;
    std::string into = real ? "uses(parent_id, child_id, file_id, line, place, called" : "uses(parent_id, child_id, file_id, line, place";
    int n = real ? 6 : 5;
    into += columns ? ", col)" : ")";
    Batch b(d, into.c_str(), columns ? n + 1 : n, 1u << 5 | 1u << 6);
    for (size_t c = 0; c + 1 < sorted.start.size(); c++) {
        int child = static_cast<int>(c);
        for (size_t k = sorted.start[c]; k < sorted.start[c + 1]; k++) {
            const UseRow &u = sorted.rows[k];
            int place = static_cast<int>(u.place), called = u.called;
            if (columns && real)
                b.Row({u.parent, child, u.file, u.line, place, called, cols[u.place - 1]});
            else if (columns)
                b.Row({u.parent, child, u.file, u.line, place, cols[u.place - 1]});
            else if (real)
                b.Row({u.parent, child, u.file, u.line, place, called});
            else
                b.Row({u.parent, child, u.file, u.line, place});
        }
    }
    b.Finish();
}

// The row id of each use's used name (theUsed) or of its user.
std::vector<int> UseIds(const Db &d, bool theUsed)
{
    const std::vector<UseSite> &uses = nameDb.uses;
    std::vector<int> ids(uses.size());
    for (size_t i = 0; i < uses.size(); i++)
        ids[i] = d.nameId[theUsed ? uses[i].used : uses[i].user];
    return ids;
}

// In the order of their table's key, the used name and then the use's
// place in file order: the rows go in at the end of the tree, and the
// table is its own index by the used name.  The server's have the byte
// of each in its line (use_columns.h) last.
// child is the row id of each use's used name, order the uses by it.
void WriteServerUses(Db &d, const std::vector<int> &child, const std::vector<unsigned> &order, const std::vector<int> *cols)
{
    const std::vector<UseSite> &uses = nameDb.uses;
    bool real = d.in.settings->realFlg, columns = cols != nullptr;
    std::string into = real ? "uses(parent_id, child_id, file_id, line, place, called" : "uses(parent_id, child_id, file_id, line, place";
    int n = real ? 6 : 5;
    into += columns ? ", col)" : ")";
    Batch b(d, into.c_str(), columns ? n + 1 : n, 1u << 5 | 1u << 6);
    for (unsigned i : order) {
        const UseSite &u = uses[i];
        int place = static_cast<int>(i) + 1;
        if (columns && real)
            b.Row({d.nameId[u.user], child[i], FileIdOf(d, u.file), u.line, place, u.ref ? 0 : 1, (*cols)[i]});
        else if (columns)
            b.Row({d.nameId[u.user], child[i], FileIdOf(d, u.file), u.line, place, (*cols)[i]});
        else if (real)
            b.Row({d.nameId[u.user], child[i], FileIdOf(d, u.file), u.line, place, u.ref ? 0 : 1});
        else
            b.Row({d.nameId[u.user], child[i], FileIdOf(d, u.file), u.line, place});
    }
    b.Finish();
}

// The server's callers of each name (incoming) or its callees: a row for
// each pair of a name and another on the other side of its uses, the
// pairs of one name in the order of their first use (place), with the
// places of all the uses of the pair in its ranges (use_columns.h): each
// caller or callee is read whole in one step.  key and other are the row
// ids of each use's two names (incoming: the used one first), order the
// uses by key.
void WriteCalls(Db &d, bool incoming, const std::vector<int> &cols, const std::vector<int> &key,
                const std::vector<int> &other, const std::vector<unsigned> &order)
{
    const std::vector<UseSite> &uses = nameDb.uses;
    size_t most = d.in.records.size();
    Statement s{d.Prepare(incoming ? "INSERT INTO callers(name_id, place, caller_id, ranges) VALUES(?, ?, ?, ?)"
                                   : "INSERT INTO callees(name_id, place, callee_id, ranges) VALUES(?, ?, ?, ?)")};
    // The pair each use belongs to, numbered within its name from 0 in
    // the order of first use; seen tells whose name a number is.
    std::vector<int> seen(most + 1, -1), pairOf(most + 1);
    std::vector<unsigned> firsts, ends, grouped;
    std::vector<CallRange> ranges;
    for (size_t from = 0; from < order.size();) {
        int name = key[order[from]];
        size_t to = from;
        firsts.clear();
        ends.clear();
        for (; to < order.size() && key[order[to]] == name; to++) {
            int o = other[order[to]];
            if (seen[static_cast<size_t>(o)] != name) {
                seen[static_cast<size_t>(o)] = name;
                pairOf[static_cast<size_t>(o)] = static_cast<int>(firsts.size());
                firsts.push_back(order[to]);
                ends.push_back(0);
            }
            ends[static_cast<size_t>(pairOf[static_cast<size_t>(o)])]++;
        }
        // The uses of the name by pair, each pair's in file order.
        for (size_t k = 1; k < ends.size(); k++)
            ends[k] += ends[k - 1];
        grouped.assign(to - from, 0);
        for (size_t i = to; i-- > from;)
            grouped[--ends[static_cast<size_t>(pairOf[static_cast<size_t>(other[order[i]])])]] = order[i];
        for (size_t k = 0; k < firsts.size(); k++) {
            size_t end = k + 1 < firsts.size() ? ends[k + 1] : grouped.size();
            ranges.clear();
            for (size_t i = ends[k]; i < end; i++)
                ranges.push_back({FileIdOf(d, uses[grouped[i]].file), uses[grouped[i]].line, cols[grouped[i]]});
            sqlite3_bind_int(s.st, 1, name);
            sqlite3_bind_int(s.st, 2, static_cast<int>(firsts[k]) + 1);
            sqlite3_bind_int(s.st, 3, other[firsts[k]]);
            sqlite3_bind_blob(s.st, 4, ranges.data(), static_cast<int>(ranges.size() * sizeof ranges[0]), SQLITE_STATIC);
            d.Step(s.st);
        }
        from = to;
    }
}

// The indexes (from 0) of the records that a file defines, by file and
// then by line, those of one line in name order.
std::vector<unsigned> RecordsByFile(const Db &d)
{
    const std::vector<SymRec *> &recs = d.in.records;
    std::vector<int> file(recs.size());
    for (size_t i = 0; i < recs.size(); i++)
        file[i] = FileIdOf(d, recs[i]->file);
    std::vector<unsigned> order = OrderBy(file, d.fileId.size());
    order.erase(order.begin(), std::find_if(order.begin(), order.end(), [&](unsigned i) { return file[i] != 0; }));
    for (auto from = order.begin(); from != order.end();) {
        auto to = std::find_if(from, order.end(), [&](unsigned i) { return file[i] != file[*from]; });
        std::stable_sort(from, to, [&](unsigned a, unsigned b) { return recs[a]->line < recs[b]->line; });
        from = to;
    }
    return order;
}

// The server's row ids by file and line.
void WriteNamesByFile(Db &d, const std::vector<unsigned> &byFile)
{
    const std::vector<SymRec *> &recs = d.in.records;
    Batch b(d, "names_by_file(file_id, line, id)", 3, 1u << 1);
    for (unsigned i : byFile)
        b.Row({FileIdOf(d, recs[i]->file), recs[i]->line, static_cast<int>(i) + 1});
    b.Finish();
}

// The groups the call tree opened, and their roots in order, as the call
// tree takes them: a "+" root continues the open group.
void WriteGroups(Db &d)
{
    Statement g{d.Prepare("INSERT INTO groups(number, title) VALUES(?, ?)")};
    for (int k = 1; k <= d.numbers.groupCnt; k++) {
        sqlite3_bind_int(g.st, 1, k);
        BindText(g.st, 2, d.in.input->GroupTitle(k - 1));
        d.Step(g.st);
    }
    Statement r{d.Prepare("INSERT INTO roots(group_number, position, name, name_id) VALUES(?, ?, ?, ?)")};
    int position = 0;
    for (const Root &root : d.in.input->roots) {
        sqlite3_bind_int(r.st, 1, root.group);
        sqlite3_bind_int(r.st, 2, ++position);
        BindText(r.st, 3, root.name.c_str());
        // Looked up as the call tree did; its trace told of a missing root
        // already.
        const SymRec *rec = TREE_Lookup(root.bare);
        if (rec)
            sqlite3_bind_int(r.st, 4, d.nameId[rec]);
        else
            sqlite3_bind_null(r.st, 4);
        d.Step(r.st);
    }
}

} // namespace

bool DB_Available() { return true; }

// The version of the header built with: the library loaded may be newer.
std::string DB_BuildNote() { return FATAL_Format(TXT_VERSION_SQLITE, SQLITE_VERSION); }

// The marks of a database file: SQLite's own header and the application
// id (0 for one written before nrxt marked its files).
static bool DB_ReadHeader(const std::string &path, bool &sqlite, uint32_t &appId)
{
    unsigned char head[100];
    FILE *fp = fopen(path.c_str(), "rb");
    if (!fp)
        return false;
    size_t n = fread(head, 1, sizeof head, fp);
    fclose(fp);
    sqlite = n == sizeof head && memcmp(head, "SQLite format 3", 16) == 0;
    appId = sqlite ? uint32_t(head[68]) << 24 | uint32_t(head[69]) << 16 | uint32_t(head[70]) << 8 | head[71] : 0;
    return true;
}

// SQLite counts the memory it takes under one lock of the process: the
// parts of the server's database, each written on its thread, would wait
// on it most of their time.  Set before SQLite starts, at its first use.
static void DB_Setup()
{
    static const bool done = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)done;
}

// An unmarked database has nrxt's tables: one an earlier nrxt wrote.  Read
// as it stands, its journals left alone.
static bool DB_HasOurTables(const std::string &path)
{
    std::string uri = "file:";
    for (unsigned char c : path) {
        char hex[4];
        snprintf(hex, sizeof hex, "%%%02X", c);
        uri += isalnum(c) || strchr("/._-", c) ? std::string(1, static_cast<char>(c)) : hex;
    }
    uri += "?immutable=1";
    sqlite3 *db = nullptr;
    int found = 0;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                               "('files', 'names', 'repeats', 'links', 'uses', 'groups', 'roots')",
                               -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            found = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return found == 7;
}

bool DB_MayReplace(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISREG(st.st_mode))
        return false;
    if (st.st_size == 0)
        return true;
    bool sqlite;
    uint32_t appId;
    if (!DB_ReadHeader(path, sqlite, appId) || !sqlite)
        return false;
    return appId == DB_APPLICATION_ID || (appId == 0 && DB_HasOurTables(path));
}

// Opened for writing by one thread: no locks inside SQLite either.
static void DB_Open(Db &d, const std::string &path)
{
    DB_Setup();
    if (sqlite3_open_v2(path.c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        d.Fail();
}

static void DB_Close(Db &d)
{
    if (sqlite3_close(d.db) != SQLITE_OK)
        d.Fail();
    d.db = nullptr;
}

namespace {
// Tables written each into a file of its own, on a thread of its own;
// whatever the main file's writing does, they are waited for.
struct Parts {
    std::vector<std::thread> threads;
    std::vector<JobEnd> ends;

    explicit Parts(size_t count) : ends(count) {}
    // Part k, at file: sql makes its tables, write(d) fills them, tail
    // ends it.
    void Start(size_t k, Db &whole, const std::string &file, const std::string &sql,
               const std::function<void(Db &)> &write, const std::string &tail)
    {
        auto run = [&whole, file, sql, write, tail] {
            Db d(whole.shownAs, whole);
            DB_Open(d, file);
            d.Exec(sql.c_str());
            write(d);
            d.Exec(tail.c_str());
            DB_Close(d);
        };
        if (!JOB_StartThread(threads, [this, k, run] { ends[k] = JOB_Guarded(run); }))
            CHK_NoMemory();
    }
    void Join()
    {
        for (std::thread &t : threads)
            if (t.joinable())
                t.join();
    }
    // Part k written, k the order it was started in.
    void Await(size_t k)
    {
        if (threads[k].joinable())
            threads[k].join();
        if (ends[k])
            throw *ends[k];
    }
    void Finish()
    {
        Join();
        for (JobEnd &end : ends)
            if (end)
                throw *end;
    }
    ~Parts() { Join(); }
};


// What the parts of the server's database share: the bytes of the uses
// in their lines, the row ids of their names and the uses in their order,
// for the uses and the calls, and the records by file, for the names by
// file and their columns; each made once, by the first thread that asks.
template <class T> class Shared {
public:
    template <class Make> const T &Get(Make make)
    {
        std::call_once(once, [&] { value = make(); });
        return value;
    }

private:
    std::once_flag once;
    T value;
};

struct ServerShared {
    const Db &whole;
    Shared<std::vector<int>> useCols, ids[2];
    Shared<std::vector<unsigned>> byFile, orders[2];

    const std::vector<int> &UseCols() { return useCols.Get([] { return UseColumns(); }); }
    const std::vector<unsigned> &ByFile() { return byFile.Get([this] { return RecordsByFile(whole); }); }
    // The row ids of the uses' used names (theUsed) or of their users, and
    // the uses in their order.
    const std::vector<int> &Ids(bool theUsed) { return ids[theUsed].Get([&] { return UseIds(whole, theUsed); }); }
    const std::vector<unsigned> &By(bool theUsed)
    {
        return orders[theUsed].Get([&] { return OrderBy(Ids(theUsed), whole.in.records.size()); });
    }
    void Calls(Db &d, bool incoming) { WriteCalls(d, incoming, UseCols(), Ids(incoming), Ids(!incoming), By(incoming)); }
};

// A part: its table, its statement (null: the table of --db's schema, with
// the byte of each row in its line) and its writer.
struct ServerPart {
    const char *table;
    const char *sql;
    void (*write)(Db &d, ServerShared &shared);
};

const ServerPart serverParts[] = {
    {"uses", nullptr, [](Db &d, ServerShared &s) { WriteServerUses(d, s.Ids(true), s.By(true), &s.UseCols()); }},
    {"callers", serverTables, [](Db &d, ServerShared &s) { s.Calls(d, true); }},
    {"callees", serverTables, [](Db &d, ServerShared &s) { s.Calls(d, false); }},
    {"repeats", serverTables, [](Db &d, ServerShared &) { WriteRepeats(d); }},
    {"names_by_name", serverTables, [](Db &d, ServerShared &) { WriteNamesByName(d); }},
    {"names_by_file", serverTables, [](Db &d, ServerShared &s) { WriteNamesByFile(d, s.ByFile()); }},
};

// The parts being written, each on its thread, and the facts of the
// names, found on one more while they are written (the files
// read again for the columns); whatever the main file's writing does,
// they are waited for.
struct ServerParts {
    ServerShared shared;
    std::vector<std::thread> threads;
    std::vector<JobEnd> ends;
    ServerFacts facts;

    explicit ServerParts(const Db &whole) : shared{whole, {}, {}, {}, {}}, ends(std::size(serverParts) + 1) {}
    void Start(Db &whole, const std::string &path, const std::string &schema)
    {
        for (size_t k = 0; k < std::size(serverParts); k++) {
            const ServerPart &part = serverParts[k];
            std::string sql = part.sql ? TableSql(part.sql, part.table) : TableSql(schema, part.table);
            if (!part.sql)
                sql.insert(sql.find("PRIMARY KEY"), "col INTEGER NOT NULL,");
            sql = Pragmas(schema) + partCache + sql + "BEGIN;";
            std::string file = path + "-" + part.table;
            auto write = [this, &whole, &part, file, sql] {
                Db d(whole.shownAs, whole);
                DB_Open(d, file);
                d.Exec(sql.c_str());
                part.write(d, shared);
                d.Exec("COMMIT;");
                DB_Close(d);
            };
            if (!JOB_StartThread(threads, [this, k, write] { ends[k] = JOB_Guarded(write); }))
                CHK_NoMemory();
        }
        auto find = [this, &whole] {
            facts.cols = DefinitionColumns(whole.in.records, shared.ByFile());
            LinkCounts n = CountLinks(whole);
            facts.parents.swap(n.parents);
            facts.children.swap(n.children);
        };
        if (!JOB_StartThread(threads, [this, find] { ends.back() = JOB_Guarded(find); }))
            CHK_NoMemory();
    }
    // The facts of the names; the parts may still be under way.
    const ServerFacts &Facts()
    {
        threads.back().join();
        threads.pop_back();
        if (ends.back())
            throw *ends.back();
        return facts;
    }
    void Join() { JOB_JoinAll(threads); }
    void Finish()
    {
        Join();
        for (JobEnd &end : ends)
            if (end)
                throw *end;
    }
    ~ServerParts() { Join(); }
};
}

// The tables of a part copied into the main file's, outside a
// transaction, since a database is detached only there.
static void CopyPart(Db &d, const std::string &file, std::initializer_list<const char *> tables)
{
    d.Exec("COMMIT;");
    {
        Statement attach{d.Prepare("ATTACH DATABASE ? AS part")};
        sqlite3_bind_text(attach.st, 1, file.c_str(), -1, SQLITE_STATIC);
        d.Step(attach.st);
    }
    std::string sql = "BEGIN;";
    for (const char *table : tables)
        sql += std::string("INSERT INTO main.") + table + " SELECT * FROM part." + table + ";";
    d.Exec((sql + "COMMIT; DETACH DATABASE part; BEGIN;").c_str());
}

// The server's database: the main file and its parts.
static void WriteServerDatabase(Db &d)
{
    std::string whole = Schema(d.in.settings->realFlg), main = whole;
    for (const char *table : {"links", "uses", "repeats"}) {
        std::string sql = TableSql(whole, table);
        main.erase(main.find(sql), sql.size());
    }
    main.insert(main.find(" number TEXT,"), " col INTEGER NOT NULL, parents INTEGER NOT NULL, children INTEGER NOT NULL,");
    d.Exec(main.c_str());
    WriteFiles(d);
    NumberRows(d);
    ServerParts parts(d);
    parts.Start(d, d.shownAs, whole);
    if (d.in.settings->realFlg)
        WritePointerCalls(d);
    WriteNames(d, false, &parts.Facts());
    WriteGroups(d);
    d.Exec("COMMIT;");
    DB_Close(d);
    parts.Finish();
}

void WriteDatabase(const ReportInput &in, const TreeNumbers &numbers, const std::string &path,
                   const std::string &shownAs, const std::vector<std::string> &parts)
{
    Db d(shownAs, in, numbers);
    DB_Open(d, path);
    if (in.settings->lspIndexFlg) {
        WriteServerDatabase(d);
        return;
    }
    // The links with their index and the names with theirs are written
    // into parts, each on a thread of its own, while this one writes the
    // uses; each part is copied in whole into the tables here, which have
    // the same columns and indexes and are empty: SQLite then copies the
    // rows and the index entries as they stand, in order.  The indexes
    // are made here first, in the order of the schema.
    std::string tables = pageSize + Schema(in.settings->realFlg);
    d.Exec((tables + smallCache + namesIndex + linksIndex).c_str());
    WriteFiles(d);
    NumberRows(d);
    std::string pragmas = Pragmas(tables) + smallCache;
    Parts split(DB_PARTS);
    split.Start(0, d, parts[0], pragmas + TableSql(tables, "links") + "BEGIN;", WriteLinks,
                std::string("COMMIT;") + sortThreads + linksIndex);
    auto names = [](Db &p) { WriteNames(p, true); };
    split.Start(1, d, parts[1], pragmas + TableSql(tables, "names") + TableSql(tables, "repeats") + namesIndex + "BEGIN;",
                names, "COMMIT;");
    WriteUses(d, false);
    if (in.settings->realFlg)
        WritePointerCalls(d);
    split.Await(0);
    CopyPart(d, parts[0], {"links"});
    split.Finish();
    CopyPart(d, parts[1], {"names", "repeats"});
    WriteGroups(d);
    d.Exec("COMMIT;");
    DB_Close(d);
}
