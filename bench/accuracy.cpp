// Compares the call graph of an nrxt run with the one GCC recorded.
//
//   accuracy [-e EXAMPLES] [-s SUMMARY] LABEL GCC_TSV NRXT_TSV LIVE_TSV SRCDIR SOURCES
//
// GCC_TSV, made by bench/accuracy from the .ci files of -fcallgraph-info:
//   D name file line static tu         a function defined in TU
//   E caller callee file line static   a direct call at file:line (static:
//                                      the callee is the TU's own)
// NRXT_TSV, exported from nrxt's database:
//   N id name kind file line           L parent child
//   U parent child file line           F path
// LIVE_TSV: "file line text" for every line of the program's own files that
// the preprocessor kept, with its text after expansion.
// SRCDIR: the folder the paths are relative to.  SOURCES: a list of the
// program's .c and .h files, whose #define lines give the macro bodies.
//
// Compares, on the functions both define, the compiler's direct calls with
// nrxt's links between functions: as they are; with links through macros
// followed (f -> M -> ... -> g, every M a macro); and the same with the
// names of each macro's body (read here from the #define lines of the files
// nrxt read) as the children of the macro.  Each miss
// and extra gets a cause by tests on the source text; with -s, one line of
// figures per variant is appended to SUMMARY.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using Edge = std::pair<std::string, std::string>;

struct Loc {
    std::string file;
    int line;
};

struct Def {
    std::string file;
    int line;
    bool isStatic;
    std::string tu;
};

struct Name {
    std::string name, kind, file;
    int line;
};

std::vector<std::string> SplitTabs(const std::string &s, size_t most)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (out.size() + 1 < most) {
        size_t tab = s.find('\t', start);
        if (tab == std::string::npos)
            break;
        out.push_back(s.substr(start, tab - start));
        start = tab + 1;
    }
    out.push_back(s.substr(start));
    return out;
}

// "./a/../b/c.h" and "b/c.h" are one file to every source of paths here.
std::string Normal(const std::string &path)
{
    std::vector<std::string> parts;
    std::stringstream in(path);
    std::string part;
    while (std::getline(in, part, '/')) {
        if (part.empty() || part == ".")
            continue;
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else
            parts.push_back(part);
    }
    std::string out = path.size() && path[0] == '/' ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? "/" : "") + parts[i];
    return out;
}

bool OwnFile(const std::string &path)
{
    return !path.empty() && path[0] != '/' && path[0] != '<' && path.compare(0, 3, "../") != 0;
}

std::string Key(const std::string &file, int line)
{
    return file + ":" + std::to_string(line);
}

bool IsWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The places where NAME stands as a whole identifier in TEXT.
std::vector<size_t> Words(const std::string &text, const std::string &name)
{
    std::vector<size_t> at;
    for (size_t p = text.find(name); p != std::string::npos; p = text.find(name, p + 1)) {
        bool before = p > 0 && IsWordChar(text[p - 1]);
        bool after = p + name.size() < text.size() && IsWordChar(text[p + name.size()]);
        if (!before && !after)
            at.push_back(p);
    }
    return at;
}

char NextChar(const std::string &text, size_t p)
{
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
        ++p;
    return p < text.size() ? text[p] : '\n';
}

bool NamedAsCall(const std::string &text, const std::string &name)
{
    for (size_t p : Words(text, name))
        if (NextChar(text, p + name.size()) == '(')
            return true;
    return false;
}

bool AfterMember(const std::string &text, size_t p)
{
    while (p > 0 && (text[p - 1] == ' ' || text[p - 1] == '\t'))
        --p;
    return (p >= 1 && text[p - 1] == '.') || (p >= 2 && text[p - 2] == '-' && text[p - 1] == '>');
}

// The identifier that ends right before P (spaces and stars skipped when
// STARS), or "".
std::string WordBefore(const std::string &text, size_t p, bool stars)
{
    while (p > 0 && (text[p - 1] == ' ' || text[p - 1] == '\t' || (stars && text[p - 1] == '*')))
        --p;
    size_t end = p;
    while (p > 0 && IsWordChar(text[p - 1]))
        --p;
    return text.substr(p, end - p);
}

const std::set<std::string> kStatementWords = {"return", "case", "goto", "else", "do", "sizeof", "if", "while",
                                               "for", "switch", "typeof", "__typeof__", "defined"};

// NAME declared as a variable or parameter, or written as a label, on TEXT.
bool DeclaresLocal(const std::string &text, const std::string &name)
{
    for (size_t p : Words(text, name)) {
        char next = NextChar(text, p + name.size());
        std::string before = WordBefore(text, p, true);
        if (!before.empty() && !kStatementWords.count(before) && !(before[0] >= '0' && before[0] <= '9')
            && std::strchr("=;,)[", next))
            return true;
        // The later names of one declaration: "T *a, *next;", "T a, next = 0;".
        size_t q = p;
        bool star = false;
        while (q > 0 && (text[q - 1] == ' ' || text[q - 1] == '\t' || text[q - 1] == '*'))
            star |= text[--q] == '*';
        if (q > 0 && text[q - 1] == ',' && (star ? std::strchr("=;,)[", next) : std::strchr("=;[", next)))
            return true;
        if (next == ':' && NextChar(text, p + name.size() + 1) != ':' && WordBefore(text, p, false).empty()) {
            size_t q = p;
            while (q > 0 && (text[q - 1] == ' ' || text[q - 1] == '\t'))
                --q;
            if (q == 0)
                return true;
        }
        if (WordBefore(text, p, false) == "goto")
            return true;
    }
    return false;
}

// TEXT with its comments, strings and character constants blanked out, so
// that a name in them is no use (a comment begun on an earlier line is not
// seen).
std::string Code(const std::string &text)
{
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out.compare(i, 2, "//") == 0) {
            out.replace(i, std::string::npos, out.size() - i, ' ');
            break;
        }
        size_t end = i;
        if (out.compare(i, 2, "/*") == 0) {
            end = out.find("*/", i + 2);
            end = end == std::string::npos ? out.size() : end + 2;
        } else if (out[i] == '"' || out[i] == '\'') {
            for (end = i + 1; end < out.size() && out[end] != out[i]; ++end)
                if (out[end] == '\\')
                    ++end;
            end = std::min(end + 1, out.size());
        }
        for (size_t j = i; j < end; ++j)
            out[j] = ' ';
        if (end > i)
            i = end - 1;
    }
    return out;
}

std::string Trim(std::string s, size_t most = 70)
{
    size_t a = s.find_first_not_of(" \t");
    s = a == std::string::npos ? "" : s.substr(a);
    for (char &c : s)
        if (c == '\t')
            c = ' ';
    if (s.size() > most)
        s = s.substr(0, most - 3) + "...";
    return s;
}

class Sources {
public:
    explicit Sources(std::string dir) : dir_(std::move(dir)) {}
    const std::string &Line(const std::string &file, int line)
    {
        auto it = files_.find(file);
        if (it == files_.end()) {
            std::vector<std::string> lines;
            std::ifstream in(dir_ + "/" + file);
            std::string s;
            while (std::getline(in, s))
                lines.push_back(s);
            it = files_.emplace(file, std::move(lines)).first;
        }
        static const std::string none;
        return line >= 1 && line <= (int)it->second.size() ? it->second[line - 1] : none;
    }

private:
    std::string dir_;
    std::unordered_map<std::string, std::vector<std::string>> files_;
};

// A count of cases by cause, with a few of them kept as examples.
class Causes {
public:
    void Add(const std::string &cause, const std::string &example) { cases_[cause].push_back(example); }
    void Print(const char *title, size_t examples) const
    {
        size_t total = 0;
        for (auto &c : cases_)
            total += c.second.size();
        std::printf("  %s: %zu\n", title, total);
        std::vector<std::pair<size_t, std::string>> order;
        for (auto &c : cases_)
            order.push_back({c.second.size(), c.first});
        std::sort(order.begin(), order.end(), [](auto &a, auto &b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
        for (auto &o : order) {
            std::printf("    %6zu  %s\n", o.first, o.second.c_str());
            auto all = cases_.at(o.second);
            std::sort(all.begin(), all.end());
            // Spread over the sorted list, so that one file does not give all.
            size_t n = std::min(examples, all.size());
            for (size_t i = 0; i < n; ++i)
                std::printf("            e.g. %s\n", all[i * all.size() / n].c_str());
        }
    }

private:
    std::map<std::string, std::vector<std::string>> cases_;
};

struct Compiler {
    std::unordered_map<std::string, std::vector<Def>> defs;  // own files only
    std::map<Edge, std::vector<Loc>> edges;                   // both ends defined
    std::unordered_map<std::string, std::vector<std::pair<int, std::string>>> byFile;  // file: (line, name)

    // The function whose definition comes last at or before LINE of FILE.
    std::string Around(const std::string &file, int line) const
    {
        auto it = byFile.find(file);
        if (it == byFile.end())
            return "";
        auto &v = it->second;
        auto p = std::upper_bound(v.begin(), v.end(), std::make_pair(line, std::string("\x7f")));
        return p == v.begin() ? "" : std::prev(p)->second;
    }
};

Compiler ReadCompiler(const std::string &path)
{
    Compiler c;
    std::ifstream in(path);
    std::string s;
    struct Call {
        std::string caller, callee, file;
        int line;
        bool isStatic;
    };
    std::vector<Call> calls;
    while (std::getline(in, s)) {
        auto f = SplitTabs(s, 7);
        if (f[0] == "D" && f.size() >= 6 && OwnFile(Normal(f[2]))) {
            Def d{Normal(f[2]), std::atoi(f[3].c_str()), f[4] == "1", Normal(f[5])};
            c.byFile[d.file].push_back({d.line, f[1]});
            c.defs[f[1]].push_back(d);
        } else if (f[0] == "E" && f.size() >= 6) {
            calls.push_back({f[1], f[2], Normal(f[3]), std::atoi(f[4].c_str()), f[5] == "1"});
        }
    }
    auto hasGlobal = [&](const std::string &name) {
        auto it = c.defs.find(name);
        if (it == c.defs.end())
            return false;
        for (auto &d : it->second)
            if (!d.isStatic)
                return true;
        return false;
    };
    // A call to an undefined g is no call to the static g of another file.
    for (auto &k : calls)
        if (c.defs.count(k.caller) && (k.isStatic ? c.defs.count(k.callee) > 0 : hasGlobal(k.callee)))
            c.edges[{k.caller, k.callee}].push_back({k.file, k.line});
    for (auto &f : c.byFile)
        std::sort(f.second.begin(), f.second.end());
    return c;
}

struct Nrxt {
    std::unordered_map<long, Name> names;
    std::unordered_map<std::string, std::set<std::string>> kinds;  // name: its kinds
    std::set<Edge> direct, throughMacros;
    std::map<Edge, std::vector<Loc>> uses;                               // of functions and macros
    std::unordered_map<std::string, std::vector<Edge>> usesAt;           // file:line: (parent, child)
    std::unordered_map<std::string, std::vector<std::string>> macroPath;  // f -> g through macros: M...
    std::unordered_set<std::string> filesRead;
    std::unordered_map<std::string, int> lastUseLine;  // file:parent: the last line of its uses
    std::unordered_map<std::string, int> functionAt;   // file:function: the line of its definition
    std::unordered_map<std::string, std::set<std::string>> macrosUsed;  // function: the macros it links to

    bool IsFunction(const std::string &name) const
    {
        auto it = kinds.find(name);
        return it != kinds.end() && it->second.count("function");
    }
};

Nrxt ReadNrxt(const std::string &path)
{
    Nrxt n;
    std::ifstream in(path);
    std::string s;
    std::vector<std::pair<long, long>> links;
    while (std::getline(in, s)) {
        auto f = SplitTabs(s, 6);
        if (f[0] == "N" && f.size() >= 6) {
            Name nm{f[2], f[3], Normal(f[4]), std::atoi(f[5].c_str())};
            n.kinds[nm.name].insert(nm.kind);
            if (!nm.file.empty())
                n.filesRead.insert(nm.file);
            if (nm.kind == "function")
                n.functionAt[nm.file + ":" + nm.name] = nm.line;
            n.names[std::atol(f[1].c_str())] = nm;
        } else if (f[0] == "L" && f.size() >= 3) {
            links.push_back({std::atol(f[1].c_str()), std::atol(f[2].c_str())});
        } else if (f[0] == "U" && f.size() >= 5) {
            auto p = n.names.find(std::atol(f[1].c_str())), c = n.names.find(std::atol(f[2].c_str()));
            if (p == n.names.end() || c == n.names.end())
                continue;
            Loc at{Normal(f[3]), std::atoi(f[4].c_str())};
            n.filesRead.insert(at.file);
            n.uses[{p->second.name, c->second.name}].push_back(at);
            n.usesAt[Key(at.file, at.line)].push_back({p->second.name, c->second.name});
            int &last = n.lastUseLine[at.file + ":" + p->second.name];
            last = std::max(last, at.line);
        }
    }
    std::unordered_map<std::string, std::vector<std::string>> children;
    for (auto &l : links) {
        auto p = n.names.find(l.first), c = n.names.find(l.second);
        if (p == n.names.end() || c == n.names.end())
            continue;
        children[p->second.name].push_back(c->second.name);
        if (p->second.kind == "function" && c->second.kind == "function")
            n.direct.insert({p->second.name, c->second.name});
    }
    auto isMacro = [&](const std::string &name) {
        auto it = n.kinds.find(name);
        return it != n.kinds.end() && it->second.count("macro");
    };
    // The functions each macro reaches through macros only, with the path.
    std::unordered_map<std::string, std::map<std::string, std::vector<std::string>>> reach;
    std::function<void(const std::string &)> walk = [&](const std::string &m) {
        if (reach.count(m))
            return;
        reach[m];  // an empty entry stops a cycle
        std::map<std::string, std::vector<std::string>> found;
        // find, not []: the walk runs inside a loop over the children.
        auto kids = children.find(m);
        if (kids == children.end()) {
            reach[m];
            return;
        }
        for (auto &c : kids->second) {
            if (n.IsFunction(c) && !found.count(c))
                found[c] = {m};
            if (isMacro(c) && c != m) {
                walk(c);
                for (auto &r : reach[c])
                    if (!found.count(r.first)) {
                        found[r.first] = {m};
                        found[r.first].insert(found[r.first].end(), r.second.begin(), r.second.end());
                    }
            }
        }
        reach[m] = std::move(found);
    };
    n.throughMacros = n.direct;
    for (auto &p : children) {
        if (!n.IsFunction(p.first))
            continue;
        for (auto &c : p.second) {
            if (!isMacro(c))
                continue;
            n.macrosUsed[p.first].insert(c);
            walk(c);
            for (auto &r : reach[c]) {
                Edge e{p.first, r.first};
                if (n.throughMacros.insert(e).second)
                    n.macroPath[p.first + "\t" + r.first] = r.second;
            }
        }
    }
    return n;
}

// The names in the bodies of the #define lines of the files, by macro, with
// the file of each definition.
struct Defines {
    std::unordered_map<std::string, std::vector<std::pair<std::string, std::set<std::string>>>> bodies;

    // The functions (by IS_FUNCTION) reached from the names of FROM through
    // the macro bodies of the files READ.
    std::set<std::string> Reach(const std::vector<std::string> &from, const std::function<bool(const std::string &)> &isFunction,
                                const std::function<bool(const std::string &)> &read) const
    {
        std::set<std::string> seen, found;
        std::vector<std::string> todo = from;
        while (!todo.empty()) {
            std::string m = todo.back();
            todo.pop_back();
            if (!seen.insert(m).second)
                continue;
            auto it = bodies.find(m);
            if (it == bodies.end())
                continue;
            for (auto &def : it->second) {
                if (!read(def.first))
                    continue;
                for (auto &name : def.second) {
                    if (isFunction(name))
                        found.insert(name);
                    todo.push_back(name);
                }
            }
        }
        return found;
    }
};

std::vector<std::string> Identifiers(const std::string &text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        if (IsWordChar(text[i]) && !(text[i] >= '0' && text[i] <= '9')) {
            size_t j = i;
            while (j < text.size() && IsWordChar(text[j]))
                ++j;
            out.push_back(text.substr(i, j - i));
            i = j;
        } else if (IsWordChar(text[i])) {
            while (i < text.size() && IsWordChar(text[i]))
                ++i;
        } else {
            ++i;
        }
    }
    return out;
}

Defines ReadDefines(const std::string &listPath, const std::string &dir)
{
    Defines d;
    std::ifstream list(listPath);
    std::string file;
    while (std::getline(list, file)) {
        std::ifstream in(dir + "/" + file);
        std::string line, logical;
        bool more = false;
        while (std::getline(in, line)) {
            logical = more ? logical + " " + line : line;
            more = !line.empty() && line.back() == '\\';
            if (more) {
                logical.pop_back();
                continue;
            }
            std::string code = Code(logical);
            size_t p = code.find_first_not_of(" \t");
            if (p == std::string::npos || code[p] != '#')
                continue;
            auto words = Identifiers(code.substr(p + 1));
            if (words.size() < 2 || words[0] != "define")
                continue;
            // The parameters are no names of the program.
            size_t at = code.find(words[1], p) + words[1].size();
            std::set<std::string> params;
            if (at < code.size() && code[at] == '(') {
                size_t close = code.find(')', at);
                if (close == std::string::npos)
                    continue;
                for (auto &w : Identifiers(code.substr(at, close - at)))
                    params.insert(w);
                at = close + 1;
            }
            std::set<std::string> body;
            for (auto &w : Identifiers(code.substr(at)))
                if (!params.count(w) && w != words[1])
                    body.insert(w);
            d.bodies[words[1]].push_back({Normal(file), std::move(body)});
        }
    }
    return d;
}

std::unordered_map<std::string, std::string> ReadLive(const std::string &path)
{
    std::unordered_map<std::string, std::string> live;
    std::ifstream in(path);
    std::string s;
    while (std::getline(in, s)) {
        auto f = SplitTabs(s, 3);
        if (f.size() < 3)
            continue;
        std::string &text = live[Key(Normal(f[0]), std::atoi(f[1].c_str()))];
        text += (text.empty() ? "" : "\n") + f[2];
    }
    return live;
}

struct Report {
    const Compiler &cc;
    const Nrxt &nx;
    const std::unordered_map<std::string, std::string> &live;
    const std::unordered_set<std::string> &liveFiles;
    Sources &src;
    const Defines &defines;
    size_t examples;

    bool Read(const std::string &file) const { return nx.filesRead.count(file) > 0; }

    // A call made by a macro on the call line: whether nrxt would find it
    // once the names of macro bodies are children of the macro.
    std::string ThroughMacro(const Edge &e, const Loc &at)
    {
        auto names = Identifiers(Code(src.Line(at.file, at.line)));
        auto isCallee = [&](const std::string &n) { return n == e.second; };
        if (defines.Reach(names, isCallee, [&](const std::string &f) { return Read(f); }).count(e.second))
            return "callee reached only through a macro whose body names it (found once macro bodies are followed)";
        if (defines.Reach(names, isCallee, [](const std::string &) { return true; }).count(e.second))
            return "callee reached only through a macro defined in a file nrxt did not read";
        return "callee reached only through macros whose bodies do not name it (## pasting, or a macro of no file read)";
    }

    enum Kept { NOT_KEPT, KEPT_WITHOUT, KEPT_WITH };

    // Whether the preprocessor kept LINE of FILE, and NAME in it.  The later
    // lines of a macro call spread over several come out blank, its
    // expansion standing on its first line: a blank line counts as kept
    // when the kept line above it names NAME.
    Kept KeptAt(const std::string &file, int line, const std::string &name)
    {
        auto lv = live.find(Key(file, line));
        if (lv != live.end())
            return Words(lv->second, name).empty() ? KEPT_WITHOUT : KEPT_WITH;
        for (int l = line - 1; l > 0 && l > line - 50; --l) {
            lv = live.find(Key(file, l));
            if (lv != live.end())
                return Words(lv->second, name).empty() ? NOT_KEPT : KEPT_WITH;
        }
        return NOT_KEPT;
    }

    std::string Example(const Loc &at, const std::string &what)
    {
        return at.file + ":" + std::to_string(at.line) + " " + what + " | " + Trim(src.Line(at.file, at.line));
    }

    // The cause of a call the compiler saw and nrxt did not link.
    std::pair<std::string, std::string> Miss(const Edge &e, const std::vector<Loc> &calls)
    {
        static const std::vector<std::string> order = {
            "callee named on the call line but no use of it linked there",
            "callee's use on the call line linked to another parent",
            "callee reached only through a macro (the call line does not name it)",
            "call in a file nrxt did not read",
        };
        size_t best = order.size();
        Loc where = calls[0];
        std::string note;
        for (auto &at : calls) {
            size_t cause;
            std::string other;
            if (!nx.filesRead.count(at.file)) {
                cause = 3;
            } else if (Words(Code(src.Line(at.file, at.line)), e.second).empty()) {
                cause = 2;
            } else {
                cause = 0;
                auto it = nx.usesAt.find(Key(at.file, at.line));
                if (it != nx.usesAt.end())
                    for (auto &u : it->second)
                        if (u.second == e.second && u.first != e.first) {
                            cause = 1;
                            auto k = nx.kinds.find(u.first);
                            other = u.first + (k != nx.kinds.end() ? ", a " + *k->second.begin() : "");
                        }
            }
            if (cause < best) {
                best = cause;
                where = at;
                note = other.empty() ? "" : " (linked from " + other + ")";
            }
        }
        std::string cause = best == 2 ? ThroughMacro(e, where) : order[best];
        return {cause, Example(where, e.first + " -> " + e.second + note)};
    }

    bool StaticElsewhere(const Edge &e)
    {
        auto callee = cc.defs.find(e.second), caller = cc.defs.find(e.first);
        if (callee == cc.defs.end() || caller == cc.defs.end())
            return false;
        for (auto &d : callee->second) {
            if (!d.isStatic)
                return false;
            for (auto &c : caller->second)
                if (c.tu == d.tu)
                    return false;
        }
        return true;
    }

    // NAME declared as a local, parameter or label between the caller's
    // definition in FILE and the last of its uses there.
    bool LocalOf(const std::string &caller, const std::string &file, const std::string &name)
    {
        auto def = nx.functionAt.find(file + ":" + caller);
        int from = def == nx.functionAt.end() ? 0 : def->second;
        auto last = nx.lastUseLine.find(file + ":" + caller);
        if (!from || last == nx.lastUseLine.end())
            return false;
        for (int l = from; l <= last->second; ++l)
            if (DeclaresLocal(Code(src.Line(file, l)), name))
                return true;
        return false;
    }

    // The cause of a link nrxt made that the compiler has no call for.
    std::pair<std::string, std::string> Extra(const Edge &e, bool viaMacros)
    {
        static const std::vector<std::string> order = {
            "callee named only after . or -> (a member)",
            "use in code the compiler did not build (#if, or a file not compiled)",
            "use on a line the compiler puts in another function, or in none",
            "name replaced by the preprocessor (also a macro, or a dropped macro argument)",
            "callee is a local, parameter or label of the caller",
            "callee named without a call (its address taken)",
            "callee named, not on the line of its use",
            "a call in built code, the compiler has none",
        };
        auto it = nx.uses.find(e);
        if (it == nx.uses.end()) {
            auto path = nx.macroPath.find(e.first + "\t" + e.second);
            std::string through;
            if (path != nx.macroPath.end())
                for (auto &m : path->second)
                    through += " " + m;
            return {viaMacros ? "only through macros, whose expansion there calls no such function"
                              : "no use recorded",
                    e.first + " -> " + e.second + " via" + through};
        }
        int best = -1;
        Loc where = it->second[0];
        for (auto &at : it->second) {
            const std::string text = Code(src.Line(at.file, at.line));
            auto words = Words(text, e.second);
            int cause;
            std::string around = cc.Around(at.file, at.line);
            enum Kept kept = KeptAt(at.file, at.line, e.second);
            if (words.empty()) {
                cause = 6;
            } else if (std::all_of(words.begin(), words.end(), [&](size_t p) { return AfterMember(text, p); })) {
                cause = 0;
            } else if (kept == NOT_KEPT) {
                cause = 1;
            } else if (around != e.first && liveFiles.count(at.file)) {
                cause = 2;
            } else if (kept == KEPT_WITHOUT) {
                cause = 3;
            } else if (!NamedAsCall(text, e.second)) {
                cause = 5;
            } else {
                cause = 7;
            }
            if (cause > best) {
                best = cause;
                where = at;
            }
        }
        // Named as a call or a pointer where only another file's static
        // function has the name: the name is some other thing's.
        // A local of the caller is so in all its uses there, called or not.
        if ((best == 5 || best == 7) && LocalOf(e.first, where.file, e.second))
            return {order[4], Example(where, e.first + " -> " + e.second)};
        if ((best == 5 || best == 7) && StaticElsewhere(e))
            return {"callee is a static function of another file", Example(where, e.first + " -> " + e.second)};
        return {order[best], Example(where, e.first + " -> " + e.second)};
    }

    bool HasBody(const std::string &file, int line)
    {
        for (int l = line; l < line + 10; ++l) {
            std::string code = Code(src.Line(file, l));
            size_t semi = code.find(';'), brace = code.find('{');
            if (brace != std::string::npos && (semi == std::string::npos || brace < semi))
                return true;
            if (semi != std::string::npos)
                return false;
        }
        return true;
    }

    void FunctionsMissed(const std::set<std::string> &nrxtFunctions)
    {
        Causes c;
        for (auto &d : cc.defs) {
            if (nrxtFunctions.count(d.first))
                continue;
            const Def &at = d.second[0];
            std::string what = at.file + ":" + std::to_string(at.line) + " " + d.first + " | " + Trim(src.Line(at.file, at.line));
            auto k = nx.kinds.find(d.first);
            if (!nx.filesRead.count(at.file))
                c.Add(at.file.size() > 2 && at.file.compare(at.file.size() - 2, 2, ".h") == 0
                          ? "defined in a header, not read"
                          : "defined in a file nrxt did not read (one a .c file includes)",
                      what);
            else if (!NamedAsCall(Code(src.Line(at.file, at.line)), d.first))
                c.Add("definition made by a macro (the name is not on its line followed by '(')", what);
            else if (k != nx.kinds.end())
                c.Add("registered by nrxt as " + *k->second.begin(), what);
            else
                c.Add("not registered", what);
        }
        c.Print("compiler's functions that nrxt has not as functions", examples);
    }

    void FunctionsExtra()
    {
        Causes c;
        for (auto &n : nx.names) {
            const Name &nm = n.second;
            if (nm.kind != "function" || cc.defs.count(nm.name))
                continue;
            std::string what = nm.file + ":" + std::to_string(nm.line) + " " + nm.name + " | " + Trim(src.Line(nm.file, nm.line));
            bool header = nm.file.size() > 2 && nm.file.compare(nm.file.size() - 2, 2, ".h") == 0;
            enum Kept kept = KeptAt(nm.file, nm.line, nm.name);
            if (kept == NOT_KEPT)
                c.Add("defined in code the compiler did not build (#if, or a file not compiled)", what);
            else if (kept == KEPT_WITHOUT)
                c.Add("name replaced by the preprocessor (a macro)", what);
            else if (!HasBody(nm.file, nm.line))
                c.Add("a declaration with no body (a ';' before any '{')", what);
            else if (header)
                c.Add("header function the compiler never emitted (unused inline)", what);
            else
                c.Add("not a function definition to the compiler", what);
        }
        c.Print("nrxt's functions that the compiler does not define", examples);
    }

    void Compare(const std::string &label, const char *variant, const std::set<Edge> &links, bool viaMacros, FILE *summary)
    {
        std::set<std::string> nrxtFunctions, both;
        for (auto &k : nx.kinds)
            if (k.second.count("function"))
                nrxtFunctions.insert(k.first);
        for (auto &f : nrxtFunctions)
            if (cc.defs.count(f))
                both.insert(f);
        auto inBoth = [&](const Edge &e) { return both.count(e.first) && both.count(e.second); };
        size_t compilerEdges = 0, nrxtEdges = 0, common = 0, lost = 0;
        Causes misses, extras;
        for (auto &e : cc.edges) {
            if (!inBoth(e.first)) {
                ++lost;
                continue;
            }
            ++compilerEdges;
            if (links.count(e.first)) {
                ++common;
                continue;
            }
            auto m = Miss(e.first, e.second);
            misses.Add(m.first, m.second);
        }
        for (auto &e : links) {
            if (!inBoth(e))
                continue;
            ++nrxtEdges;
            if (!cc.edges.count(e)) {
                auto x = Extra(e, viaMacros);
                extras.Add(x.first, x.second);
            }
        }
        double precision = nrxtEdges ? 100.0 * common / nrxtEdges : 0, recall = compilerEdges ? 100.0 * common / compilerEdges : 0;
        std::printf("\n%s, %s\n", label.c_str(), variant);
        std::printf("  functions: compiler %zu, nrxt %zu, both %zu\n", cc.defs.size(), nrxtFunctions.size(), both.size());
        std::printf("  calls between them: compiler %zu, nrxt %zu, both %zu; precision %.1f%%, recall %.1f%%\n",
                    compilerEdges, nrxtEdges, common, precision, recall);
        std::printf("  (compiler's calls left out, an end not a function of nrxt's: %zu)\n", lost);
        misses.Print("misses (compiler's calls nrxt has not)", examples);
        extras.Print("extras (nrxt's links the compiler has no call for)", examples);
        if (summary)
            std::fprintf(summary, "%s\t%s\t%zu\t%zu\t%zu\t%zu\t%zu\t%zu\t%.1f\t%.1f\n", label.c_str(), variant, cc.defs.size(),
                         nrxtFunctions.size(), both.size(), compilerEdges, nrxtEdges, common, precision, recall);
        if (!viaMacros) {
            FunctionsMissed(nrxtFunctions);
            FunctionsExtra();
        }
    }
};

}  // namespace

int main(int argc, char **argv)
{
    size_t examples = 3;
    const char *summaryPath = nullptr;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        if (!std::strcmp(argv[i], "-e"))
            examples = std::strtoul(argv[i + 1], nullptr, 10);
        else if (!std::strcmp(argv[i], "-s"))
            summaryPath = argv[i + 1];
    }
    if (argc - i != 6) {
        std::fprintf(stderr, "usage: accuracy [-e EXAMPLES] [-s SUMMARY] LABEL GCC_TSV NRXT_TSV LIVE_TSV SRCDIR SOURCES\n");
        return 2;
    }
    std::string label = argv[i];
    Compiler cc = ReadCompiler(argv[i + 1]);
    Nrxt nx = ReadNrxt(argv[i + 2]);
    auto live = ReadLive(argv[i + 3]);
    Sources src(argv[i + 4]);
    FILE *summary = summaryPath ? std::fopen(summaryPath, "a") : nullptr;
    std::unordered_set<std::string> liveFiles;
    for (auto &l : live)
        liveFiles.insert(l.first.substr(0, l.first.rfind(':')));
    Defines defines = ReadDefines(argv[i + 5], argv[i + 4]);
    Report r{cc, nx, live, liveFiles, src, defines, examples};
    r.Compare(label, "direct links", nx.direct, false, summary);
    r.Compare(label, "links through macros followed", nx.throughMacros, true, summary);
    // What the links would be if the names of each macro's body were its
    // children: the bodies read here from the #define lines of the files
    // nrxt read.
    std::set<Edge> bodies = nx.throughMacros;
    for (auto &f : nx.macrosUsed) {
        std::vector<std::string> from(f.second.begin(), f.second.end());
        for (auto &g : defines.Reach(from, [&](const std::string &n) { return nx.IsFunction(n); },
                                     [&](const std::string &file) { return r.Read(file); }))
            bodies.insert({f.first, g});
    }
    r.Compare(label, "links through macros, with the bodies of their #define lines", bodies, true, summary);
    if (summary)
        std::fclose(summary);
    return 0;
}
