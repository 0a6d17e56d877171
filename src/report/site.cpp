#include "report/site.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/encoding.h"
#include "base/fatal.h"
#include "base/instream.h"
#include "base/jobs.h"
#include "base/texts.h"
#include "names/tree.h"
#include "report/primitives.h"
#include "report/record_ids.h"
#include "report/site_assets.h"
#include "report/numbering.h"

const char SITE_MARKER[] = ".nrxt-site";

// The data files are scripts that hand their value to the page:
// nrxt.put("key", "stamp", value).  A page opened from the disk may load
// scripts beside it but may not read them as data.  The stamp is the
// run's, the same in every file: a page that meets a piece of another run
// knows that its site was written again under it.
namespace {

// Lists longer than these are cut in the view; the rest comes in pieces
// of PIECE entries, loaded when asked for.
constexpr size_t LIST_CAP = 500;
constexpr size_t USE_CAP = 200;
constexpr size_t PIECE = 10000;
// About the size of one data file: small enough to load at once.
constexpr size_t SHARD_BYTES = 128 * 1024;
// Files of the file list: of about 150 KB for paths of 60 bytes.
constexpr int FILES_PER_SHARD = 2000;

// Script text, its strings as JSON writes them.
struct Js {
    std::string s;

    void Raw(const char *t) { s += t; }
    void Raw(const std::string &t) { s += t; }
    void Int(long v)
    {
        char b[24];
        s.append(b, static_cast<size_t>(snprintf(b, sizeof b, "%ld", v)));
    }
    void Str(const std::string &t) { Str(t.data(), t.size()); }
    void Str(const char *p, size_t n);
    // A comma before every item but the first.
    void Next(bool &first)
    {
        if (!first)
            s += ',';
        first = false;
    }
    void Put(const std::string &key, const std::string &stamp)
    {
        s += "nrxt.put(";
        Str(key);
        s += ',';
        Str(stamp);
        s += ',';
    }
    void EndPut() { s += ");\n"; }
};

void Js::Str(const char *p, size_t n)
{
    s += '"';
    const char *run = p, *end = p + n;
    for (; p < end; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        s.append(run, static_cast<size_t>(p - run));
        switch (c) {
        case '"': s += "\\\""; break;
        case '\\': s += "\\\\"; break;
        case '\n': s += "\\n"; break;
        case '\t': s += "\\t"; break;
        default: {
            char b[8];
            snprintf(b, sizeof b, "\\u%04x", c);
            s += b;
        }
        }
        run = p + 1;
    }
    s.append(run, static_cast<size_t>(p - run));
    s += '"';
}

std::string HtmlEscaped(const std::string &t)
{
    std::string out;
    for (char c : t) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The hash that chooses a name's view file; site.js computes the same
// over the name's UTF-8 bytes.
unsigned NameHash(const std::string &name)
{
    unsigned h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return h;
}

std::string LowerAscii(const std::string &s)
{
    std::string out = s;
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Chosen once a run: its clock and process, and what the system gives at
// random where it can.
std::string RunStamp()
{
    unsigned long long bits =
        static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count()) * 1000003u ^
        static_cast<unsigned long long>(getpid());
    try {
        std::random_device random;
        bits ^= static_cast<unsigned long long>(random()) << 32 | random();
    } catch (const std::exception &) {
    }
    char b[20];
    snprintf(b, sizeof b, "%016llx", bits);
    return b;
}

// The sources' pages go SOURCES_PER_FOLDER to a folder, src/0, src/1, ...:
// a folder of tens of thousands of files is slow to fill from many
// threads at once, and to empty.
constexpr int SOURCES_PER_FOLDER = 256;

std::string SourceFolder(int n) { return "src/" + std::to_string(n / SOURCES_PER_FOLDER); }

// The data files go the same way, by their kind and number:
// data/<kind>/<k / SOURCES_PER_FOLDER>/<name>.js; a list's pieces by the
// number of their record.  Only texts.js and main.js lie in data/ itself.
std::string DataFolder(char kind, long k)
{
    return std::string("data/") + kind + "/" + std::to_string(k / SOURCES_PER_FOLDER);
}

struct Site {
    std::string dir, shownAs;
    std::string stamp = RunStamp();
    const ReportInput &in;
    const TreeNumbers &tree;
    std::vector<const FileNode *> files;
    std::unordered_map<const char *, int> fileIdx;
    RecordIds ids;                    // place in ReportInput::records
    std::vector<std::string> names;   // every record's name in UTF-8
    // The uses of each record, in file order: useOrder from useStart[id].
    std::vector<unsigned> useStart, useOrder;
    // The uses in each file: ranges of nameDb.uses.
    std::vector<std::vector<std::pair<size_t, size_t>>> fileUses;
    std::vector<std::vector<int>> fileRepeats;   // records repeated in each file

    Site(const ReportInput &i, const TreeNumbers &t, const std::string &d, const std::string &as)
        : dir(d), shownAs(as), in(i), tree(t)
    {
    }

    [[noreturn]] void Failed(const std::string &rel, int err) const
    {
        std::string shown = shownAs + "/" + rel;
        FATAL_Throw(err ? err : 1, Fatal::MESSAGES, TXT_CANNOT_WRITE, ENC_Out(shown.c_str()));
    }
    void Write(const std::string &rel, const std::string &text) const;
    void MakeDir(const std::string &rel) const
    {
        if (mkdir((dir + "/" + rel).c_str(), 0777) != 0 && errno != EEXIST)
            Failed(rel, errno);
    }
    // Data file k of a kind, its folder made with the first of it (the
    // views', written on many threads, are made before).
    void WriteData(char kind, long k, const std::string &name, const std::string &text) const
    {
        std::string folder = DataFolder(kind, k);
        if ((k % SOURCES_PER_FOLDER == 0 && kind != 'v') || kind == 'o')
            MakeDir(folder);
        Write(folder + "/" + name + ".js", text);
    }
    int FileOf(const char *file) const
    {
        auto it = file ? fileIdx.find(file) : fileIdx.end();
        return it == fileIdx.end() ? -1 : it->second;
    }
    int Id(const SymRec *r) const { return ids[r]; }
    const std::string &Name(const SymRec *r) const { return names[static_cast<size_t>(Id(r))]; }

    void Prepare();
    void WriteSource(int n) const;
    void WriteTexts() const;
    void WriteMain(const std::vector<int> &treeFirst, const std::vector<std::string> &nameFirst, int views) const;
    std::vector<int> WriteTrees() const;
    std::vector<std::string> WriteNameLists() const;
    int ViewFiles() const;
    void WriteViewFile(int v, const std::vector<int> &recIds) const;
    void WriteAssets() const;
    void WriteFileList() const;

    void TreeLine(Js &js, size_t i) const;
    void View(Js &js, const SymRec *r) const;
    template <class Entry>
    void CutList(Js &js, int id, const char *key, size_t count, size_t cap, Entry entry) const;
};

void Site::Write(const std::string &rel, const std::string &text) const
{
    int fd = open((dir + "/" + rel).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        Failed(rel, errno);
    for (size_t at = 0; at < text.size();) {
        ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int err = n < 0 ? errno : ENOSPC;
            close(fd);
            Failed(rel, err);
        }
        at += static_cast<size_t>(n);
    }
    if (close(fd) != 0)
        Failed(rel, errno);
}

void Site::Prepare()
{
    for (const FileNode *f = in.input->fileList; f; f = f->next) {
        fileIdx.emplace(f->name, static_cast<int>(files.size()));
        files.push_back(f);
    }
    const std::vector<SymRec *> &recs = in.records;
    ids.Size(recs.size());
    names.reserve(recs.size());
    fileRepeats.resize(files.size());
    for (size_t i = 0; i < recs.size(); i++) {
        ids.Add(recs[i], static_cast<int>(i));
        names.push_back(ENC_Utf8(recs[i]->name));
        for (const DupNode *d = recs[i]->dups; d; d = d->next)
            if (int f = FileOf(d->file); f >= 0)
                fileRepeats[static_cast<size_t>(f)].push_back(static_cast<int>(i));
    }
    // The uses by the record used, a counting sort that keeps file order.
    const std::vector<UseSite> &uses = nameDb.uses;
    useStart.assign(recs.size() + 1, 0);
    for (const UseSite &u : uses)
        useStart[static_cast<size_t>(Id(u.used)) + 1]++;
    for (size_t i = 1; i < useStart.size(); i++)
        useStart[i] += useStart[i - 1];
    useOrder.resize(uses.size());
    std::vector<unsigned> at(useStart.begin(), useStart.end() - 1);
    fileUses.resize(files.size());
    const char *file = nullptr;
    int f = -1;
    for (size_t i = 0; i < uses.size(); i++) {
        useOrder[at[static_cast<size_t>(Id(uses[i].used))]++] = static_cast<unsigned>(i);
        if (uses[i].file != file) {
            file = uses[i].file;
            f = FileOf(file);
            if (f >= 0)
                fileUses[static_cast<size_t>(f)].push_back({i, i});
        }
        if (f >= 0)
            fileUses[static_cast<size_t>(f)].back().second = i + 1;
    }
}


// A source as its page shows it: its text in UTF-8 and the names to link
// in it, those it defines, repeats and uses.
void Site::WriteSource(int n) const
{
    const FileNode *f = files[static_cast<size_t>(n)];
    std::vector<int> linked;
    for (const LinkNode *l = f->records; l; l = l->next)
        linked.push_back(Id(l->rec));
    for (int r : fileRepeats[static_cast<size_t>(n)])
        linked.push_back(r);
    for (const auto &range : fileUses[static_cast<size_t>(n)])
        for (size_t i = range.first; i < range.second; i++) {
            linked.push_back(Id(nameDb.uses[i].used));
            if (nameDb.uses[i].user)
                linked.push_back(Id(nameDb.uses[i].user));
        }
    std::sort(linked.begin(), linked.end());
    linked.erase(std::unique(linked.begin(), linked.end()), linked.end());

    std::string bytes;
    {
        InStreamOwner stream(IN_Open(f->name));
        for (;;) {
            bytes.append(reinterpret_cast<const char *>(stream->p), static_cast<size_t>(stream->end - stream->p));
            stream->p = stream->end;
            int c = IN_Fill(stream.get());
            if (c < 0)
                break;
            bytes += static_cast<char>(c);
        }
        // The page shows what the passes read, or the run ends.
        IN_Unchanged(stream.get(), f->name, true);
    }
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    ENC_AppendUtf8(text, bytes.data(), bytes.size(), f->inUtf8);
    bytes = std::string();

    Js js;
    js.s.reserve(text.size() + text.size() / 16 + 64 * linked.size() + 256);
    js.Put("s" + std::to_string(n), stamp);
    js.Raw("{path:");
    js.Str(ENC_Utf8(f->name));
    js.Raw(",names:[");
    bool first = true;
    for (int r : linked) {
        js.Next(first);
        js.Str(names[static_cast<size_t>(r)]);
    }
    js.Raw("],text:");
    js.Str(text);
    js.Raw("}");
    js.EndPut();
    std::string folder = SourceFolder(n);
    Write(folder + "/" + std::to_string(n) + ".js", js.s);

    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>" +
                       HtmlEscaped(ENC_Utf8(f->name)) + " - nrxt</title>\n" +
                       "<link rel=\"stylesheet\" href=\"../../site.css\">\n</head>\n"
                       "<body class=\"source\" data-file=\"" + std::to_string(n) + "\">\n"
                       "<div id=\"app\"></div>\n"
                       "<script src=\"../../site.js\"></script>\n"
                       "<script src=\"../../data/texts.js\"></script>\n"
                       "<script src=\"" + std::to_string(n) + ".js\"></script>\n</body></html>\n";
    Write(folder + "/" + std::to_string(n) + ".html", page);
}

void Site::WriteTexts() const
{
    Js js;
    js.Put("texts", stamp);
    js.Raw("{lang:");
    js.Str(std::string(txtTbl == txtEn ? "en" : "ja"));
    js.Raw(",kindMarks:[");
    bool first = true;
    for (int k = 0; k <= 5; k++) {
        js.Next(first);
        js.Str(std::string(TXT_Utf8(static_cast<TextId>(TXT_ID_KIND_MARK_0 + k))));
    }
    js.Raw("],kindNames:[");
    first = true;
    for (int k = 0; k <= 5; k++) {
        js.Next(first);
        js.Str(std::string(TXT_Utf8(static_cast<TextId>(TXT_ID_DOT_KIND_0 + k))));
    }
    // The leads of T02's parent and child lines, without their blanks.
    auto trimmed = [](const char *fmt, const char *a, const char *b) {
        char buf[96];
        if (b)
            snprintf(buf, sizeof buf, fmt, a, b);
        else
            snprintf(buf, sizeof buf, fmt, a);
        std::string s = buf;
        size_t from = s.find_first_not_of(' '), to = s.find_last_not_of(' ');
        return from == std::string::npos ? std::string() : s.substr(from, to - from + 1);
    };
    js.Raw("],parentLead:[");
    js.Str(trimmed(TXT_Utf8(TXT_ID_PARENT_LEAD), TXT_Utf8(TXT_ID_FATHER), nullptr));
    js.Raw(",");
    js.Str(trimmed(TXT_Utf8(TXT_ID_PARENT_LEAD), TXT_Utf8(TXT_ID_MOTHER), nullptr));
    js.Raw("],childLead:[");
    for (int mark = 0; mark < 4; mark++) {
        js.Raw(mark ? ",[" : "[");
        for (int same = 0; same < 2; same++) {
            if (same)
                js.Raw(",");
            js.Str(trimmed(TXT_Utf8(TXT_ID_CHILD_LEAD), TXT_Utf8(static_cast<TextId>(TXT_ID_CHILD_MARK_0 + mark)),
                           TXT_Utf8(same ? TXT_ID_DAUGHTER : TXT_ID_SON)));
        }
        js.Raw("]");
    }
    js.Raw("],ui:{");
    static const struct {
        const char *key;
        TextId id;
    } ui[] = {
        {"title", TXT_ID_SITE_TITLE},     {"search", TXT_ID_SITE_SEARCH},     {"trees", TXT_ID_SITE_TREES},
        {"group", TXT_ID_SITE_GROUP}, {"summary", TXT_ID_SITE_SUMMARY},     {"missing", TXT_ID_SITE_MISSING},   {"notFound", TXT_ID_SITE_NOT_FOUND},
        {"defined", TXT_ID_SITE_DEFINED}, {"number", TXT_ID_SITE_NUMBER},     {"kind", TXT_ID_SITE_KIND},
        {"comment", TXT_ID_SITE_COMMENT}, {"repeats", TXT_ID_SITE_REPEATS},   {"parents", TXT_ID_SITE_PARENTS},
        {"children", TXT_ID_SITE_CHILDREN}, {"uses", TXT_ID_SITE_USES},       {"showMore", TXT_ID_SITE_SHOW_MORE},
        {"picture", TXT_ID_SITE_PICTURE}, {"none", TXT_ID_SITE_NONE},         {"home", TXT_ID_SITE_HOME},
        {"noMatch", TXT_ID_SITE_NO_MATCH}, {"more", TXT_ID_DEPTH_MORE},       {"cross", TXT_ID_CROSS_TREE},
        {"repeated", TXT_ID_REPEAT_TREE}, {"loading", TXT_ID_SITE_LOADING}, {"otherFile", TXT_ID_DOT_CROSS},
        {"lines", TXT_ID_SITE_LINES}, {"rewritten", TXT_ID_SITE_REWRITTEN}, {"files", TXT_ID_SITE_FILES}, {"level", TXT_ID_SITE_LEVEL},
        {"legend", TXT_ID_DOT_LEGEND}, {"legendKinds", TXT_ID_SITE_LEGEND_KINDS},
        {"legendMarks", TXT_ID_SITE_LEGEND_MARKS}, {"wordCross", TXT_ID_SITE_WORD_CROSS},
        {"wordRepeat", TXT_ID_SITE_WORD_REPEAT}, {"wordMore", TXT_ID_SITE_WORD_MORE},
        {"wordRef", TXT_ID_SITE_WORD_REF}, {"wordSame", TXT_ID_SITE_WORD_SAME}, {"wordOther", TXT_ID_SITE_WORD_OTHER},
        {"wordOwn", TXT_ID_SITE_WORD_OWN}, {"wordBack", TXT_ID_SITE_WORD_BACK}, {"wordCalls", TXT_ID_SITE_WORD_CALLS},
        {"wordNamed", TXT_ID_SITE_WORD_NAMED}, {"path", TXT_ID_SITE_PATH}, {"pathAsk", TXT_ID_SITE_PATH_ASK},
        {"pathFound", TXT_ID_SITE_PATH_FOUND}, {"pathNone", TXT_ID_SITE_PATH_NONE},
        {"pathLimit", TXT_ID_SITE_PATH_LIMIT}, {"childMark1", TXT_ID_CHILD_MARK_1},
        {"childMark2", TXT_ID_CHILD_MARK_2}, {"crossRel", TXT_ID_CROSS_REL},
    };
    first = true;
    for (const auto &u : ui) {
        js.Next(first);
        js.Raw(u.key);
        js.Raw(":");
        js.Str(std::string(TXT_Utf8(u.id)));
    }
    // With --real a use site may only name its name.
    // With --real a use site may only name its name, and a link may be a
    // call through a pointer.
    if (in.settings->realFlg) {
        js.Raw(",named:");
        js.Str(std::string(TXT_Utf8(TXT_ID_CALLERS_NAMED)));
        js.Raw(",pointer:");
        js.Str(std::string(TXT_Utf8(TXT_ID_THROUGH_POINTER)));
        js.Raw(",wordPointer:");
        js.Str(std::string(TXT_Utf8(TXT_ID_SITE_WORD_POINTER)));
        js.Raw(",wordDashed:");
        js.Str(std::string(TXT_Utf8(TXT_ID_SITE_WORD_DASHED)));
    }
    js.Raw("}}");
    js.EndPut();
    Write("data/texts.js", js.s);
}

// A line of a tree: [name, kind, flags, number, expansion, file, line,
// comment].  The number is the line's own where it is numbered, else the
// one it refers to ("" for none); the expansion is the line's index when
// lines are shown below it; file and line are the name's definition (file
// -1 for none).  L_POINTER: --real, its user calls it through a pointer.
enum LineFlag { L_NUMBERED = 1, L_MORE = 2, L_CROSS = 4, L_REPEATED = 8, L_OPENS = 16, L_POINTER = 32 };

void Site::TreeLine(Js &js, size_t i) const
{
    const TreeRow &l = tree.rows[i];
    bool opens = i + 1 < tree.rows.size() && tree.rows[i + 1].level == l.level + 1;
    int flags = (l.flags & TreeRow::NUMBERED ? L_NUMBERED : 0) | (l.flags & TreeRow::MORE ? L_MORE : 0) |
                (IsCrossFile(l.rec) ? L_CROSS : 0) | (l.rec->dups ? L_REPEATED : 0) | (opens ? L_OPENS : 0) |
                (l.flags & TreeRow::POINTER ? L_POINTER : 0);
    js.Raw("[");
    js.Str(Name(l.rec));
    js.Raw(",");
    js.Int(static_cast<long>(l.rec->kind));
    js.Raw(",");
    js.Int(flags);
    js.Raw(",");
    char num[32] = "";
    if (l.group > 0)
        RefNumber(num, sizeof num, l.group, l.seq);
    js.Str(std::string(num));
    js.Raw(",");
    js.Int(opens ? static_cast<long>(i) : -1);
    js.Raw(",");
    js.Int(FileOf(l.rec->file));
    js.Raw(",");
    js.Int(l.rec->line);
    if (l.rec->comment) {
        js.Raw(",");
        js.Str(ENC_Utf8(l.rec->comment));
    }
    js.Raw("]");
}

// Entries cut into files of about limit bytes, data/<key><k>.js, each
// handing over one object or array (open and close its brackets) under
// the key <key><k>.  Entry() tells whether the entry begins a file.
struct ShardedData {
    const Site &site;
    std::string key;
    const char *open, *close;
    size_t limit;
    Js js;
    int files = 0;
    bool first = true;

    ShardedData(const Site &s, const char *k, const char *o, const char *c, size_t l)
        : site(s), key(k), open(o), close(c), limit(l)
    {
    }

    bool Entry()
    {
        if (js.s.size() > limit)
            Flush();
        bool begins = js.s.empty();
        if (begins) {
            js.Put(key + std::to_string(files++), site.stamp);
            js.Raw(open);
            first = true;
        }
        js.Next(first);
        return begins;
    }
    void Flush()
    {
        if (js.s.empty())
            return;
        js.Raw(close);
        js.EndPut();
        site.WriteData(key[0], files - 1, std::to_string(files - 1), js.s);
        js.s.clear();
    }
};

// The lines below each line that opens, by its index, in files of about
// SHARD_BYTES; the first index of each file goes to main.js.
std::vector<int> Site::WriteTrees() const
{
    const std::vector<TreeRow> &lines = tree.rows;
    // Each line's next sibling: the last line seen at each level, while
    // no line of a level above came between.
    std::vector<int> next(lines.size(), -1), lastAt;
    for (size_t i = 0; i < lines.size(); i++) {
        size_t level = static_cast<size_t>(lines[i].level);
        if (lastAt.size() > level + 1)
            lastAt.resize(level + 1);
        if (lastAt.size() == level + 1 && lastAt[level] >= 0)
            next[static_cast<size_t>(lastAt[level])] = static_cast<int>(i);
        lastAt.resize(level + 1, -1);
        lastAt[level] = static_cast<int>(i);
    }
    std::vector<int> firsts;
    ShardedData out(*this, "t", "{", "}", SHARD_BYTES);
    Js &js = out.js;
    for (size_t i = 0; i + 1 < lines.size(); i++) {
        if (lines[i + 1].level != lines[i].level + 1)
            continue;
        if (out.Entry())
            firsts.push_back(static_cast<int>(i));
        js.Raw("\"");
        js.Int(static_cast<long>(i));
        js.Raw("\":[");
        bool firstChild = true;
        for (int c = static_cast<int>(i) + 1; c >= 0; c = next[static_cast<size_t>(c)]) {
            js.Next(firstChild);
            TreeLine(js, static_cast<size_t>(c));
        }
        js.Raw("]");
    }
    out.Flush();
    return firsts;
}

// Every name, for the search: [name, kind] in the order of their names in
// small letters, in files of a quarter of SHARD_BYTES; the first name of
// each file (in small letters) goes to main.js.
std::vector<std::string> Site::WriteNameLists() const
{
    std::vector<std::string> keys(names.size());
    std::vector<int> order(names.size());
    for (size_t i = 0; i < names.size(); i++) {
        keys[i] = LowerAscii(names[i]);
        order[i] = static_cast<int>(i);
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const std::string &ka = keys[static_cast<size_t>(a)], &kb = keys[static_cast<size_t>(b)];
        return ka != kb ? ka < kb : names[static_cast<size_t>(a)] < names[static_cast<size_t>(b)];
    });
    std::vector<std::string> firsts;
    ShardedData out(*this, "n", "[", "]", SHARD_BYTES / 4);
    Js &js = out.js;
    for (int id : order) {
        if (out.Entry())
            firsts.push_back(keys[static_cast<size_t>(id)]);
        js.Raw("[");
        js.Str(names[static_cast<size_t>(id)]);
        js.Raw(",");
        js.Int(static_cast<long>(in.records[static_cast<size_t>(id)]->kind));
        js.Raw("]");
    }
    out.Flush();
    return firsts;
}

// A list of the view: its first cap entries in the view itself, under
// key, the count under key + "n", and the rest in pieces of their own,
// named by the record and the list, whose names are under key + "m".
template <class Entry>
void Site::CutList(Js &js, int id, const char *key, size_t count, size_t cap, Entry entry) const
{
    js.Raw(",");
    js.Raw(key);
    js.Raw(":[");
    bool first = true;
    for (size_t i = 0; i < count && i < cap; i++) {
        js.Next(first);
        entry(js, i);
    }
    js.Raw("]");
    if (count <= cap)
        return;
    js.Raw(",");
    js.Raw(key);
    js.Raw("n:");
    js.Int(static_cast<long>(count));
    js.Raw(",");
    js.Raw(key);
    js.Raw("m:[");
    for (size_t from = cap; from < count; from += PIECE) {
        std::string n = std::to_string(id) + key + std::to_string((from - cap) / PIECE);
        js.Raw(from > cap ? "," : "");
        js.Str(n);
        Js piece;
        piece.Put("o" + n, stamp);
        piece.Raw("[");
        bool firstEntry = true;
        for (size_t i = from; i < count && i < from + PIECE; i++) {
            piece.Next(firstEntry);
            entry(piece, i);
        }
        piece.Raw("]");
        piece.EndPut();
        WriteData('o', id, n, piece.s);
    }
    js.Raw("]");
}

// A name's view, [name, {...}]: kind, number, definition, comment, repeats, then its
// parents and children as T02 lists them ([name, kind, file, line, same
// file, used from another file], a child's mark after) and its use sites
// ([user, file, line]).  With --real each parent and child ends with 1
// when it only names the other (no use of the two calls), 2 when it calls
// it through a pointer only (T02 marks the link so), else 0.
void Site::View(Js &js, const SymRec *r) const
{
    js.Raw("[");
    js.Str(Name(r));
    js.Raw(",{k:");
    js.Int(static_cast<long>(r->kind));
    char num[32] = "";
    if (r->group > 0)
        RefNumber(num, sizeof num, r->group, r->seq);
    js.Raw(",n:");
    js.Str(std::string(num));
    js.Raw(",f:");
    js.Int(FileOf(r->file));
    js.Raw(",l:");
    js.Int(r->line);
    js.Raw(",x:");
    js.Int(IsCrossFile(r) ? 1 : 0);
    if (r->comment) {
        js.Raw(",c:");
        js.Str(ENC_Utf8(r->comment));
    }
    if (r->dups) {
        js.Raw(",d:[");
        bool first = true;
        for (const DupNode *d = r->dups; d; d = d->next) {
            js.Next(first);
            js.Raw("[");
            js.Int(FileOf(d->file));
            js.Raw(",");
            js.Int(d->line);
            js.Raw("]");
        }
        js.Raw("]");
    }
    std::vector<const SymRec *> parents, children;
    std::vector<int> marks;
    std::unordered_set<const SymRec *> pointerParents, pointerChildren;
    for (const LinkNode *l = r->callers; l; l = l->next)
        if (IsLastLink(l)) {
            parents.push_back(l->rec);
            if (l->ptr)
                pointerParents.insert(l->rec);
        }
    for (const LinkNode *l = r->callees; l; l = l->next)
        if (IsLastLink(l)) {
            children.push_back(l->rec);
            marks.push_back(ChildMark(const_cast<SymRec *>(r), l->rec));
            if (l->ptr)
                pointerChildren.insert(l->rec);
        }
    std::unordered_set<const SymRec *> callingParents, callingChildren;
    bool real = in.settings->realFlg;
    for (const LinkNode *l = r->callers; real && l; l = l->next)
        if (!l->ref)
            callingParents.insert(l->rec);
    for (const LinkNode *l = r->callees; real && l; l = l->next)
        if (!l->ref)
            callingChildren.insert(l->rec);
    auto useKind = [&](Js &out, const std::unordered_set<const SymRec *> &calling,
                       const std::unordered_set<const SymRec *> &pointer, const SymRec *o) {
        if (real)
            out.Raw(pointer.count(o) ? ",2" : calling.count(o) ? ",0" : ",1");
    };
    auto link = [&](Js &out, const SymRec *o) {
        out.Raw("[");
        out.Str(Name(o));
        out.Raw(",");
        out.Int(static_cast<long>(o->kind));
        out.Raw(",");
        out.Int(FileOf(o->file));
        out.Raw(",");
        out.Int(o->line);
        out.Raw(",");
        out.Int(o->file == r->file ? 1 : 0);
        out.Raw(",");
        out.Int(IsCrossFile(o) ? 1 : 0);
    };
    int self = Id(r);
    CutList(js, self, "p", parents.size(), LIST_CAP, [&](Js &out, size_t i) {
        link(out, parents[i]);
        useKind(out, callingParents, pointerParents, parents[i]);
        out.Raw("]");
    });
    CutList(js, self, "ch", children.size(), LIST_CAP, [&](Js &out, size_t i) {
        link(out, children[i]);
        out.Raw(",");
        out.Int(marks[i]);
        useKind(out, callingChildren, pointerChildren, children[i]);
        out.Raw("]");
    });
    size_t id = static_cast<size_t>(self);
    unsigned from = useStart[id];
    CutList(js, self, "u", useStart[id + 1] - from, USE_CAP, [&](Js &out, size_t i) {
        const UseSite &u = nameDb.uses[useOrder[from + i]];
        out.Raw("[");
        out.Str(u.user ? Name(u.user) : std::string());
        out.Raw(",");
        out.Int(FileOf(u.file));
        out.Raw(",");
        out.Int(u.line);
        if (u.ref)
            out.Raw(",1");
        out.Raw("]");
    });
    js.Raw("}]");
}

// The views go by the hash of their names into as many files as keep
// each near SHARD_BYTES.
int Site::ViewFiles() const
{
    const std::vector<SymRec *> &recs = in.records;
    size_t bytes = 0;
    for (const SymRec *r : recs) {
        size_t id = static_cast<size_t>(Id(r));
        bytes += 80 + names[id].size() + 40 * std::min<size_t>(LIST_CAP, static_cast<size_t>(r->callerCnt)) +
                 40 * std::min<size_t>(LIST_CAP, static_cast<size_t>(r->calleeCnt)) +
                 30 * std::min<size_t>(USE_CAP, useStart[id + 1] - useStart[id]);
    }
    return static_cast<int>(bytes / SHARD_BYTES + 1);
}

void Site::WriteViewFile(int v, const std::vector<int> &recIds) const
{
    Js js;
    // [name, view] pairs rather than an object keyed by name: a C name may
    // be "__proto__", which an object literal takes for its prototype.
    js.Put("v" + std::to_string(v), stamp);
    js.Raw("[");
    bool first = true;
    for (int id : recIds) {
        js.Next(first);
        View(js, in.records[static_cast<size_t>(id)]);
    }
    js.Raw("]");
    js.EndPut();
    WriteData('v', v, std::to_string(v), js.s);
}

// The files, FILES_PER_SHARD to a data file: [path, [names defined, by
// kind]], the N-th file in file N / FILES_PER_SHARD.  The index lists them
// and every view names its files through them: a program of a hundred
// thousand files has a list of several megabytes.
void Site::WriteFileList() const
{
    for (size_t from = 0; from < files.size(); from += FILES_PER_SHARD) {
        Js js;
        int shard = static_cast<int>(from / FILES_PER_SHARD);
        js.Put("f" + std::to_string(shard), stamp);
        js.Raw("[");
        bool first = true;
        for (size_t n = from; n < files.size() && n < from + FILES_PER_SHARD; n++) {
            int counts[6] = {};
            for (const LinkNode *l = files[n]->records; l; l = l->next)
                if (static_cast<unsigned>(l->rec->kind) < 6)
                    counts[static_cast<int>(l->rec->kind)]++;
            js.Next(first);
            js.Raw("[");
            js.Str(ENC_Utf8(files[n]->name));
            js.Raw(",[");
            for (int k = 0; k < 6; k++) {
                js.Raw(k ? "," : "");
                js.Int(counts[k]);
            }
            js.Raw("]]");
        }
        js.Raw("]");
        js.EndPut();
        WriteData('f', shard, std::to_string(shard), js.s);
    }
}

// The line of root entry i in the tree's rows, or ROOT_MISSING (no such
// name) or ROOT_HIDDEN (-f shows no line of it).
enum : int { ROOT_MISSING = -1, ROOT_HIDDEN = -2 };
int RootLine(const TreeNumbers &tree, size_t i)
{
    if (i >= tree.roots.size() || tree.roots[i].asked.found != AskedName::FOUND)
        return ROOT_MISSING;
    const TreeRoot &root = tree.roots[i];
    return root.first == root.end ? ROOT_HIDDEN : static_cast<int>(root.first);
}

// What the index starts from: the count of files, the groups with their
// roots' lines, and where the other data files begin.
void Site::WriteMain(const std::vector<int> &treeFirst, const std::vector<std::string> &nameFirst, int views) const
{
    Js js;
    js.Put("main", stamp);
    js.Raw("{files:");
    js.Int(static_cast<long>(files.size()));
    js.Raw(",filesPerShard:");
    js.Int(FILES_PER_SHARD);
    js.Raw(",perFolder:");
    js.Int(SOURCES_PER_FOLDER);
    js.Raw(",names:");
    js.Int(static_cast<long>(names.size()));
    js.Raw(",groups:[");
    int group = 0;
    for (size_t i = 0; i < in.input->roots.size(); i++) {
        const Root &root = in.input->roots[i];
        if (!root.continues) {
            group++;
            js.Raw(group > 1 ? "]},{n:" : "{n:");
            js.Int(group);
            js.Raw(",title:");
            js.Str(ENC_Utf8(in.input->GroupTitle(group - 1)));
            js.Raw(",roots:[");
        } else {
            js.Raw(",");
        }
        js.Raw("{name:");
        js.Str(ENC_Utf8(root.name.substr(0, strnlen(root.name.c_str(), TOK_MAX)).c_str()));
        js.Raw(",plus:");
        js.Int(root.plus ? 1 : 0);
        int at = RootLine(tree, i);
        if (at >= 0) {
            js.Raw(",line:");
            TreeLine(js, static_cast<size_t>(at));
        } else {
            js.Raw(at == ROOT_MISSING ? ",missing:1" : ",hidden:1");
        }
        js.Raw("}");
    }
    js.Raw(group > 0 ? "]}]" : "]");
    js.Raw(",treeShards:[");
    bool first = true;
    for (int t : treeFirst) {
        js.Next(first);
        js.Int(t);
    }
    js.Raw("],nameShards:[");
    first = true;
    for (const std::string &n : nameFirst) {
        js.Next(first);
        js.Str(n);
    }
    js.Raw("],views:");
    js.Int(views);
    js.Raw("}");
    js.EndPut();
    Write("data/main.js", js.s);
}

void Site::WriteAssets() const
{
    Write("index.html", SITE_INDEX_HTML);
    Write("site.js", SITE_JS);
    Write("site.css", SITE_CSS);
}

// Work shared out over threads of the site's own: the sources, then the
// views beside them and the other reports.
// Each item is a file of its own, so the order they are done in changes
// no byte.
struct Workers {
    std::function<void(int)> work;
    int count = 0;
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    std::vector<JobEnd> ends;

    void Work(JobEnd &end)
    {
        end = JOB_Guarded([&] {
            for (int n; !stop && (n = next++) < count;)
                work(n);
        });
        if (end)
            stop = true;
    }
    void Start(int items, std::function<void(int)> fn, int helpers)
    {
        work = std::move(fn);
        count = items;
        ends.resize(static_cast<size_t>(helpers) + 1);
        for (int t = 0; t < helpers; t++)
            if (!JOB_StartThread(threads, [this, t] { Work(ends[static_cast<size_t>(t)]); }))
                break;   // the threads there are do the rest
    }
    // This thread helps at the end; the first end met is the run's.
    void Finish()
    {
        Work(ends.back());
        Join();
        for (JobEnd &e : ends)
            if (e)
                throw *e;
    }
    void Join() { JOB_JoinAll(threads); }
    ~Workers()
    {
        stop = true;
        Join();
    }
};

} // namespace

void WriteSite(const ReportInput &in, const TreeNumbers &tree, const std::string &dir, const std::string &shownAs)
{
    Site site(in, tree, dir, shownAs);
    site.Write(SITE_MARKER, "A site written by nrxt --html: the next such run replaces this folder.\n");
    site.MakeDir("data");
    for (const char *kind : {"data/t", "data/n", "data/v", "data/f", "data/o"})
        site.MakeDir(kind);
    site.MakeDir("src");
    site.Prepare();
    for (size_t n = 0; n < site.files.size(); n += SOURCES_PER_FOLDER)
        site.MakeDir(SourceFolder(static_cast<int>(n)));
    int helpers = JOB_ThreadCount() > 1 ? JOB_ThreadCount() - 1 : 0;
    Workers sources;
    sources.Start(static_cast<int>(site.files.size()), [&site](int n) { site.WriteSource(n); }, helpers);
    int views = site.ViewFiles();
    for (int v = 0; v < views; v += SOURCES_PER_FOLDER)
        site.MakeDir(DataFolder('v', v));
    std::vector<std::vector<int>> byView(static_cast<size_t>(views));
    for (size_t i = 0; i < site.names.size(); i++)
        byView[NameHash(site.names[i]) % static_cast<unsigned>(views)].push_back(static_cast<int>(i));
    Workers viewWriters;
    viewWriters.Start(views, [&](int v) { site.WriteViewFile(v, byView[static_cast<size_t>(v)]); }, helpers);
    site.WriteTexts();
    std::vector<int> treeFirst = site.WriteTrees();
    std::vector<std::string> nameFirst = site.WriteNameLists();
    site.WriteMain(treeFirst, nameFirst, views);
    site.WriteFileList();
    site.WriteAssets();
    viewWriters.Finish();
    sources.Finish();
}
