// The program's own macros, gathered from the #define lines of every input
// before the registration pass (--real), and their expansion as the
// preprocessor makes it: a top-level invocation such as
// SYSCALL_DEFINE3(read, ...) or define_commit_slab(name, int) is read as
// the definitions it expands to.
#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

struct PpToken {
    enum Kind : unsigned char { NAME, NUMBER, STRING, PUNCT } kind;
    bool painted;   // a macro's name met inside its own expansion: never expanded again
    std::string text;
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
    std::unordered_map<std::string, MacroDef> defs;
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
