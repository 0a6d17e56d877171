// The program's macros and their expansion (see macros.h).  The expansion
// follows the preprocessor's steps: the arguments are expanded before
// they replace the parameters, except next to # and ##; # makes a string,
// ## joins two tokens into one; the result is read again for more macros,
// a macro never expanding inside its own expansion.
#include "decl/macros.h"

#include <cstring>
#include <deque>

namespace {
bool NameStart(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool NameChar(int c) { return NameStart(c) || (c >= '0' && c <= '9'); }
bool Digit(int c) { return c >= '0' && c <= '9'; }

// Expansions that grow past these are given up: a program's macros do not
// come near them, a pathological input does.
constexpr int DEPTH_MAX = 64;
constexpr size_t TOKENS_MAX = 200000;

// The tokens of text, comments dropped.
std::vector<PpToken> Tokenize(std::string_view text)
{
    std::vector<PpToken> out;
    size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            i++;
            continue;
        }
        size_t start = i;
        PpToken::Kind kind = PpToken::PUNCT;
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '/')
            break;
        if (NameStart(c)) {
            while (i < n && NameChar(static_cast<unsigned char>(text[i])))
                i++;
            kind = PpToken::NAME;
        } else if (Digit(c) || (c == '.' && i + 1 < n && Digit(static_cast<unsigned char>(text[i + 1])))) {
            // A preprocessing number: 1.5e+3, 0x1F, 10UL.
            while (i < n) {
                char d = text[i];
                if ((d == '+' || d == '-') && (text[i - 1] == 'e' || text[i - 1] == 'E' || text[i - 1] == 'p' || text[i - 1] == 'P'))
                    i++;
                else if (NameChar(static_cast<unsigned char>(d)) || d == '.')
                    i++;
                else
                    break;
            }
            kind = PpToken::NUMBER;
        } else if (c == '"' || c == '\'') {
            i++;
            while (i < n && text[i] != static_cast<char>(c)) {
                if (text[i] == '\\' && i + 1 < n)
                    i++;
                i++;
            }
            if (i < n)
                i++;
            kind = PpToken::STRING;
        } else if (text.compare(i, 3, "...") == 0) {
            i += 3;
        } else if (text.compare(i, 2, "##") == 0 || text.compare(i, 2, "->") == 0) {
            i += 2;
        } else {
            i++;
        }
        out.push_back({kind, false, text.substr(start, i - start)});
    }
    return out;
}

// Whether a body names anything: one of numbers, strings and punctuation
// alone (a constant, as most macros are) makes no definition and is kept
// out of the table.
bool NamesSomething(std::string_view body)
{
    for (size_t i = 0; i < body.size(); i++) {
        unsigned char c = static_cast<unsigned char>(body[i]);
        if (Digit(c)) {
            while (i + 1 < body.size() && (NameChar(static_cast<unsigned char>(body[i + 1])) || body[i + 1] == '.'))
                i++;
        } else if (c == '"' || c == '\'') {
            for (i++; i < body.size() && body[i] != static_cast<char>(c); i++)
                if (body[i] == '\\')
                    i++;
        } else if (NameStart(c)) {
            return true;
        }
    }
    return false;
}

// Whether a #define's text after the keyword is kept: a macro with
// parameters, or one whose body names something.  Most are constants.
bool WorthKeeping(std::string_view line)
{
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        i++;
    while (i < line.size() && NameChar(static_cast<unsigned char>(line[i])))
        i++;
    return i < line.size() && (line[i] == '(' || NamesSomething(line.substr(i)));
}

// One #define's text after the keyword, lying in storage that stays:
// its name, parameters and body.
void Define(MacroFile &file, std::string_view line, std::string_view guard)
{
    size_t i = 0, n = line.size();
    while (i < n && (line[i] == ' ' || line[i] == '\t'))
        i++;
    size_t start = i;
    while (i < n && NameChar(static_cast<unsigned char>(line[i])))
        i++;
    if (i == start || !NameStart(static_cast<unsigned char>(line[start])))
        return;
    std::string_view name = line.substr(start, i - start);
    MacroDef def{false, false, name == guard, {}, {}};
    if (i < n && line[i] == '(') {
        // The very next character: M(a) takes a, M (a) has the body (a).
        def.functionLike = true;
        size_t close = line.find(')', i);
        if (close == std::string_view::npos)
            return;
        // "..." alone names the rest __VA_ARGS__; "args..." names it args.
        bool afterName = false;
        for (const PpToken &t : Tokenize(line.substr(i + 1, close - i - 1))) {
            if (t.kind == PpToken::NAME) {
                def.params.emplace_back(t.text);
            } else if (t.text == "...") {
                def.variadic = true;
                if (!afterName)
                    def.params.push_back("__VA_ARGS__");
            }
            afterName = t.kind == PpToken::NAME;
        }
        i = close + 1;
    }
    def.body = line.substr(i);
    file.defs.emplace_back(name, std::move(def));
}

// The logical line that starts at i (backslash-newlines joined), and where
// the next one starts.
size_t LogicalLine(const std::string &text, size_t i, std::string &line)
{
    line.clear();
    size_t n = text.size();
    while (i < n && text[i] != '\n') {
        if (text[i] == '\\' && i + 1 < n && text[i + 1] == '\n') {
            line.push_back(' ');
            i += 2;
            continue;
        }
        // A block comment that goes on past the line end ends the line's text there.
        if (text[i] == '/' && i + 1 < n && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
            line.push_back(' ');
            continue;
        }
        line.push_back(text[i++]);
    }
    return i < n ? i + 1 : n;
}

// Where the directive name begins after '#' at i, or npos.
size_t Directive(const std::string &text, size_t i, const char *name)
{
    size_t n = text.size(), len = strlen(name);
    i++;
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        i++;
    if (text.compare(i, len, name) != 0 || (i + len < n && NameChar(static_cast<unsigned char>(text[i + len]))))
        return std::string::npos;
    return i + len;
}

// A directive line other than #define, its '#' and all: the conditionals
// kept in guards.
void Conditional(const std::string &line, std::vector<std::string> &guards)
{
    std::vector<PpToken> t = Tokenize(line);
    if (t.size() < 2 || t[0].text != "#")
        return;
    std::string_view d = t[1].text;
    if (d == "ifndef") {
        guards.push_back(t.size() > 2 ? std::string(t[2].text) : std::string());
    } else if (d == "if") {
        // #if !defined(NAME) and #if !defined NAME, alone
        bool alone = t.size() >= 5 && t[2].text == "!" && t[3].text == "defined";
        size_t at = alone && t[4].text == "(" ? 5 : 4;
        bool whole = alone && at < t.size() && (at == 4 ? t.size() == 5 : t.size() == 7);
        guards.push_back(whole ? std::string(t[at].text) : std::string());
    } else if (d == "ifdef") {
        guards.emplace_back();
    } else if ((d == "else" || d == "elif") && !guards.empty()) {
        guards.back().clear();
    } else if (d == "endif" && !guards.empty()) {
        guards.pop_back();
    }
}
}

void MACRO_Read(const std::string &text, MacroFile &file)
{
    // The lines first, in one text, then their definitions over it.
    std::string all, line;
    std::vector<std::pair<size_t, size_t>> at;
    // The name of each open #ifndef NAME (or #if !defined(NAME)), while
    // in its first branch; empty for other conditionals and branches.
    std::vector<std::string> guards;
    std::vector<std::string> guardOf;   // of each #define, as it was read
    size_t i = 0, n = text.size();
    bool lineStart = true;
    while (i < n) {
        char c = text[i];
        if (lineStart && (c == ' ' || c == '\t')) {
            i++;
            continue;
        }
        if (lineStart && c == '#') {
            size_t from = Directive(text, i, "define");
            if (from == std::string::npos) {
                i = LogicalLine(text, i, line);
                Conditional(line, guards);
                continue;
            }
            i = LogicalLine(text, from, line);
            if (!WorthKeeping(line))
                continue;
            at.push_back({all.size(), line.size()});
            guardOf.push_back(guards.empty() ? std::string() : guards.back());
            all += line;
            continue;
        }
        lineStart = false;
        if (c == '\n') {
            lineStart = true;
            i++;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n')
                i += text[i] == '\\' && i + 1 < n ? 2 : 1;
        } else if (c == '"' || c == '\'') {
            for (i++; i < n && text[i] != c && text[i] != '\n'; i++)
                if (text[i] == '\\' && i + 1 < n)
                    i++;
            if (i < n && text[i] == c)
                i++;
        } else {
            i++;
        }
    }
    file.text = std::make_unique<std::string>(std::move(all));
    for (size_t k = 0; k < at.size(); k++)
        Define(file, std::string_view(*file.text).substr(at[k].first, at[k].second), guardOf[k]);
}

void MACRO_Take(MacroTable &table, MacroFile &file)
{
    for (auto &d : file.defs) {
        auto old = table.defs.find(d.first);
        if (old != table.defs.end() && (!old->second.fallback || d.second.fallback))
            continue;
        if (old != table.defs.end())
            table.defs.erase(old);
        if (d.second.functionLike)
            table.functionLike.Add(std::string(d.first).c_str(), d.first.size(), NIDX_Hash(d.first.data(), d.first.size()));
        table.defs.emplace(d.first, std::move(d.second));
    }
    file.defs.clear();
    table.texts.push_back(std::move(file.text));
}

bool MACRO_IsFunctionLike(const MacroTable &table, const char *name, size_t len, unsigned hash)
{
    return table.functionLike.Has(name, len, hash);
}

namespace {
class Expander {
public:
    explicit Expander(const MacroTable &t) : table(t) {}
    bool failed = false;

    // The tokens with every macro in them expanded.
    std::vector<PpToken> Expand(const std::vector<PpToken> &in, int depth);
    // The body of def with args in place of its parameters, then expanded.
    std::vector<PpToken> Invoke(std::string_view name, const MacroDef &def, std::vector<std::vector<PpToken>> &args, int depth);
    bool Active(std::string_view name) const
    {
        for (std::string_view a : active)
            if (a == name)
                return true;
        return false;
    }
    std::string_view Keep(std::string text)
    {
        texts.push_back(std::move(text));
        return texts.back();
    }

private:
    const MacroTable &table;
    std::unordered_map<const MacroDef *, std::vector<PpToken>> bodies;   // read into tokens once an expansion
    std::vector<std::string_view> active;   // the macros being expanded
    std::deque<std::string> texts;          // of the tokens made by # and ##
    size_t grown = 0;

    bool Grow(size_t n)
    {
        grown += n;
        if (grown > TOKENS_MAX)
            failed = true;
        return !failed;
    }
    int ParamIndex(const MacroDef &def, std::string_view name) const
    {
        for (size_t k = 0; k < def.params.size(); k++)
            if (def.params[k] == name)
                return static_cast<int>(k);
        return -1;
    }
    static std::string Spelled(const std::vector<PpToken> &tokens);
    std::vector<PpToken> Substitute(const MacroDef &def, std::vector<std::vector<PpToken>> &args, int depth);
};

// The arguments of an invocation whose '(' is at tokens[i]: split at the
// commas outside parentheses.  Returns the index after the ')', or 0 when
// there is none.
size_t Arguments(const std::vector<PpToken> &tokens, size_t i, std::vector<std::vector<PpToken>> &args)
{
    args.assign(1, {});
    int depth = 0;
    for (i++; i < tokens.size(); i++) {
        const PpToken &t = tokens[i];
        if (t.kind == PpToken::PUNCT && t.text == "(")
            depth++;
        if (t.kind == PpToken::PUNCT && t.text == ")" && depth-- == 0)
            return i + 1;
        if (t.kind == PpToken::PUNCT && t.text == "," && depth == 0)
            args.emplace_back();
        else
            args.back().push_back(t);
    }
    return 0;
}

// Whether the arguments fit the parameters; the rest of a variadic macro
// joined into its last argument, commas and all.
bool FitArguments(const MacroDef &def, std::vector<std::vector<PpToken>> &args)
{
    size_t want = def.params.size();
    if (want == 0 && args.size() == 1 && args[0].empty()) {
        args.clear();
        return true;
    }
    if (def.variadic && args.size() >= want - 1 && want > 0) {
        if (args.size() == want - 1)
            args.emplace_back();
        while (args.size() > want) {
            std::vector<PpToken> last = std::move(args.back());
            args.pop_back();
            args.back().push_back({PpToken::PUNCT, false, ","});
            args.back().insert(args.back().end(), last.begin(), last.end());
        }
        return true;
    }
    return args.size() == want;
}
}

std::string Expander::Spelled(const std::vector<PpToken> &tokens)
{
    std::string s;
    for (const PpToken &t : tokens) {
        if (!s.empty())
            s += ' ';
        s += t.text;
    }
    return s;
}

std::vector<PpToken> Expander::Substitute(const MacroDef &def, std::vector<std::vector<PpToken>> &args, int depth)
{
    std::vector<PpToken> out;
    auto read = bodies.find(&def);
    if (read == bodies.end())
        read = bodies.emplace(&def, Tokenize(def.body)).first;
    const std::vector<PpToken> &body = read->second;
    out.reserve(body.size() * 2);
    // Each argument is expanded once, where a parameter first wants it.
    std::vector<std::vector<PpToken>> expanded(args.size());
    std::vector<bool> done(args.size());
    for (size_t i = 0; i < body.size() && !failed; i++) {
        const PpToken &t = body[i];
        bool pasteBefore = !out.empty() && i > 0 && body[i - 1].text == "##";
        bool pasteAfter = i + 1 < body.size() && body[i + 1].text == "##";
        if (t.text == "#" && i + 1 < body.size() && def.functionLike) {
            int k = ParamIndex(def, body[i + 1].text);
            if (k >= 0) {
                std::string s = Spelled(args[static_cast<size_t>(k)]);
                std::string q = "\"";
                for (char c : s)
                    q += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
                out.push_back({PpToken::STRING, false, Keep(q + "\"")});
                i++;
                continue;
            }
        }
        if (t.text == "##") {
            // , ## __VA_ARGS__ with no arguments drops the comma.
            if (i + 1 < body.size() && !out.empty() && out.back().text == ",") {
                int k = ParamIndex(def, body[i + 1].text);
                if (k >= 0 && def.variadic && static_cast<size_t>(k) + 1 == def.params.size() && args[static_cast<size_t>(k)].empty()) {
                    out.pop_back();
                    i++;
                }
            }
            continue;
        }
        int k = t.kind == PpToken::NAME ? ParamIndex(def, t.text) : -1;
        size_t a = static_cast<size_t>(k);
        const PpToken *from = &t, *to = &t + 1;   // the tokens that stand here
        if (k >= 0 && (pasteBefore || pasteAfter)) {
            from = args[a].data();
            to = from + args[a].size();
        } else if (k >= 0) {
            if (!done[a]) {
                expanded[a] = Expand(args[a], depth + 1);
                done[a] = true;
            }
            from = expanded[a].data();
            to = from + expanded[a].size();
        }
        if (pasteBefore && from != to) {
            // The last token made and the first of these become one token.
            std::vector<PpToken> joined = Tokenize(Keep(std::string(out.back().text) + std::string(from->text)));
            out.pop_back();
            out.insert(out.end(), joined.begin(), joined.end());
            from++;
        }
        out.insert(out.end(), from, to);
        if (!Grow(static_cast<size_t>(to - from)))
            break;
    }
    return out;
}

std::vector<PpToken> Expander::Invoke(std::string_view name, const MacroDef &def, std::vector<std::vector<PpToken>> &args, int depth)
{
    std::vector<PpToken> body = Substitute(def, args, depth);
    active.push_back(name);
    std::vector<PpToken> out = Expand(body, depth + 1);
    active.pop_back();
    return out;
}

std::vector<PpToken> Expander::Expand(const std::vector<PpToken> &in, int depth)
{
    std::vector<PpToken> out;
    out.reserve(in.size());
    if (depth > DEPTH_MAX) {
        failed = true;
        return out;
    }
    std::vector<std::vector<PpToken>> args;
    for (size_t i = 0; i < in.size() && !failed;) {
        const PpToken &t = in[i];
        auto it = t.kind == PpToken::NAME && !t.painted ? table.defs.find(t.text) : table.defs.end();
        if (it == table.defs.end()) {
            // No macro: marked so, the expansions above this one need not
            // look it up again as they read it again.
            out.push_back(t);
            out.back().painted = true;
            i++;
            continue;
        }
        if (Active(t.text)) {
            out.push_back(t);
            out.back().painted = true;
            i++;
            continue;
        }
        const MacroDef &def = it->second;
        size_t next = i + 1;
        if (def.functionLike) {
            next = i + 1 < in.size() && in[i + 1].text == "(" ? Arguments(in, i + 1, args) : 0;
            if (next == 0 || !FitArguments(def, args)) {
                out.push_back(t);
                i++;
                continue;
            }
        } else {
            args.clear();
        }
        std::vector<PpToken> made = Invoke(t.text, def, args, depth);
        out.insert(out.end(), made.begin(), made.end());
        i = next;
    }
    return out;
}

namespace {
bool StatementWord(std::string_view w)
{
    static const char *const words[] = {"do", "if", "while", "for", "switch", "return", "goto", "sizeof", "else"};
    for (const char *k : words)
        if (w == k)
            return true;
    return false;
}

// A group after these is an attribute or an assertion, no call.
bool AttributeWord(std::string_view w)
{
    static const char *const words[] = {"__attribute__", "__attribute", "__declspec", "asm", "__asm__", "__asm",
                                        "_Static_assert", "static_assert", "_Alignas"};
    for (const char *k : words)
        if (w == k)
            return true;
    return false;
}
}

static bool MakesDefinitions(const std::vector<PpToken> &t)
{
    if (t.empty())
        return true;   // it stands for nothing
    if (t[0].text == "(" || t[0].text == "{" || (t[0].kind == PpToken::NAME && StatementWord(t[0].text)))
        return false;
    int braces = 0, parens = 0;
    size_t lastOpen = 0, firstClose = 0;
    for (size_t i = 0; i < t.size(); i++) {
        if (t[i].kind != PpToken::PUNCT || t[i].text.size() != 1)
            continue;
        switch (t[i].text[0]) {
        case '{': braces++; break;
        case '}': braces--; break;
        case '(':
            if (parens++ == 0)
                lastOpen = i;
            break;
        case ')':
            if (--parens == 0 && !firstClose)
                firstClose = i;
            break;
        default: break;
        }
        if (braces < 0 || parens < 0)
            return false;
    }
    if (braces != 0 || parens != 0)
        return false;
    // g(x) alone is a call; a last group must follow a name to be a
    // function's parameters (while (0) is no header).
    if (t.back().text == ")") {
        if (lastOpen == 1 && firstClose == t.size() - 1)
            return AttributeWord(t[0].text);
        const PpToken &before = t[lastOpen - (lastOpen > 0)];
        if (lastOpen == 0 || before.kind != PpToken::NAME || StatementWord(before.text))
            return false;
    }
    return true;
}

bool MACRO_MakesDefinitions(const std::string &text) { return MakesDefinitions(Tokenize(text)); }

static bool ExpandOnce(const MacroTable &table, const std::string &name, const std::string &args, std::string &out,
                       bool &defines)
{
    auto it = table.defs.find(name);
    if (it == table.defs.end() || !it->second.functionLike)
        return false;
    std::string text = "(" + args + ")";
    std::vector<PpToken> tokens = Tokenize(text);
    std::vector<std::vector<PpToken>> split;
    if (Arguments(tokens, 0, split) != tokens.size() || !FitArguments(it->second, split))
        return false;
    Expander e(table);
    std::vector<PpToken> made = e.Invoke(name, it->second, split, 0);
    if (e.failed)
        return false;
    defines = MakesDefinitions(made);
    out.clear();
    for (const PpToken &t : made) {
        if (!out.empty())
            out += ' ';
        out += t.text;
    }
    return true;
}

bool MACRO_Expand(const MacroTable &table, const std::string &name, const std::string &args, std::string &out,
                  bool *defines)
{
    std::string key = name + '\0' + args;
    MacroExpansion got;
    bool hit = false;
    {
        std::lock_guard<std::mutex> hold(table.cacheMutex);
        // Each pass expands an invocation once: the second takes the
        // text and lets it go.
        auto c = table.cache.find(key);
        if (c != table.cache.end()) {
            got = std::move(c->second);
            table.cache.erase(c);
            hit = true;
        }
    }
    if (!hit) {
        got.made = ExpandOnce(table, name, args, got.text, got.defines);
        std::lock_guard<std::mutex> hold(table.cacheMutex);
        table.cache.emplace(std::move(key), got);
    }
    out = std::move(got.text);
    if (defines)
        *defines = got.defines;
    return got.made;
}

