// The program's own macros, gathered from the #define lines of every input
// before the registration pass (--real), and their expansion as the
// preprocessor makes it: a top-level invocation such as
// SYSCALL_DEFINE3(read, ...) or define_commit_slab(name, int) is read as
// the definitions it expands to.
#pragma once
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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
    std::vector<std::string> params;
    std::vector<PpToken> body;
};

// The first definition of each name in file order (the others stand in
// branches of conditionals that are not told apart).
struct MacroTable {
    std::deque<std::string> lines;   // the #define lines the names and tokens lie in
    std::unordered_map<std::string_view, MacroDef> defs;
    // Each invocation is expanded by both passes, and the same text often
    // more than once: the expansions made, by name and arguments.
    mutable std::mutex cacheMutex;
    mutable std::unordered_map<std::string, std::pair<bool, std::string>> cache;   // made, text
};

// The #define lines of one file's text.
void MACRO_Gather(MacroTable &table, const std::string &text);
// Whether name is a function-like macro of the table.
bool MACRO_IsFunctionLike(const MacroTable &table, const char *name);
// name(args), args the text between the parentheses: its expansion on one
// line, with the macros of the table in it expanded too.  False when name
// is no function-like macro of the table, the arguments do not match its
// parameters, or the expansion passes its limits.
bool MACRO_Expand(const MacroTable &table, const std::string &name, const std::string &args, std::string &out);
