// The program's own macros, gathered from the #define lines of every input
// before the registration pass (--real), and their expansion as the
// preprocessor makes it: a top-level invocation such as
// SYSCALL_DEFINE3(read, ...) or define_commit_slab(name, int) is read as
// the definitions it expands to.
#pragma once
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "decl/nametbl.h"

// A token: its text lies in a string kept by the table or the expansion,
// so that tokens are copied as plain values.
struct PpToken {
    enum Kind : unsigned char { NAME, NUMBER, STRING, PUNCT } kind;
    bool painted;   // a macro's name met inside its own expansion: never expanded again
    std::string_view text;
};

struct MacroDef {
    bool functionLike;
    bool variadic;   // the last parameter takes the rest: ... (__VA_ARGS__) or name...
    bool fallback;   // made under #ifndef NAME: a definition of NAME elsewhere stands over it
    std::vector<std::string> params;
    std::string_view body;   // its text, read into tokens when it is expanded
};

// The first definition of each name in file order (the others stand in
// branches of conditionals that are not told apart), but that one made
// under "#ifndef NAME" gives way to one made elsewhere: a header's default
// for what another, often an architecture's, defines.
// The #define lines of one file, read on a worker: their text, and the
// definitions over it in file order.
struct MacroFile {
    std::unique_ptr<std::string> text;
    std::vector<std::pair<std::string_view, MacroDef>> defs;
};

// An invocation's expansion: whether it was made, whether it stands for
// definitions (MACRO_MakesDefinitions), and its text.
struct MacroExpansion {
    bool made = false;
    bool defines = false;
    std::string text;
};

struct MacroTable {
    std::vector<std::unique_ptr<std::string>> texts;   // the files' #define lines, which the definitions lie in
    std::unordered_map<std::string_view, MacroDef> defs;
    NameSet functionLike;   // their names, for the scan to ask at one look
    // Each invocation is expanded by both passes: the expansions made by
    // the first, by name and arguments, until the second takes them.
    mutable std::mutex cacheMutex;
    mutable std::unordered_map<std::string, MacroExpansion> cache;
};

// The #define lines of one file's text; then, in file order, those
// taken into the table (the first definition of a name stands).
void MACRO_Read(const std::string &text, MacroFile &file);
void MACRO_Take(MacroTable &table, MacroFile &file);
// Whether name (hash: its NIDX_Hash) is a function-like macro of the table.
bool MACRO_IsFunctionLike(const MacroTable &table, const char *name, size_t len, unsigned hash);
// name(args), args the text between the parentheses: its expansion on one
// line, with the macros of the table in it expanded too, and in *defines
// (when given) whether it stands for definitions.  False when name is no
// function-like macro of the table, the arguments do not match its
// parameters, or the expansion passes its limits.
bool MACRO_Expand(const MacroTable &table, const std::string &name, const std::string &args, std::string &out,
                  bool *defines = nullptr);
// Whether the text of an expansion at top level can stand for
// definitions: it closes every brace and parenthesis it opens, and it is
// no statement (do { } while (0), if (...)), no expression ((f(x), 0))
// and no call of another function (g(x), a wrapper for a configuration
// the build may not have), whose name is then the function's own.
bool MACRO_MakesDefinitions(const std::string &text);
