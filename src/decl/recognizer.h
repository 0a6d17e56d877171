// What the declaration recognizer keeps between tokens, over the scan of
// the file it reads: owned by the worker that runs the pass and handed to
// every routine of decl/ as its first argument.
#pragma once
#include "scan/scan_state.h"

struct KnownView;
struct MacroTable;
struct RealScope;

enum class SymRole : unsigned char {
    TOP,         // met at top level: the user of what follows
    CALL,        // used and called: name(
    REF,         // used, only named: a callback, a table entry, &name
    MACRO,       // a #define's name: the user of its body's names
    MACRO_END,   // the #define's line ended (no name): inside a function, the function is the user again
};

constexpr int NO_DECL = -1000000;

// What the C reading rules of --real keep between tokens: the two tokens
// before (a character, or one of the word classes of decl/real.cpp), and
// where the scan stands in a declaration, a function or a #define.
struct RealScan {
    int prev, prev2;
    int parens;          // open parentheses since the top level or the body's start
    int declParens;      // ... at the start of the declaration being read (NO_DECL: none)
    int declBrace;       // ... and the brace depth there
    bool externDecl;     // the declaration began with extern: it declares the program's names
    bool fnBody;         // inside a function body (not an initializer's braces)
    bool sawStatic;      // the top-level declaration being read is static
    bool inDefine;       // reading the body of a #define
    bool knr;            // the declarations of a K&R definition's parameters
    bool afterDef;       // a function's parameter list was read, its body may follow
    int tagBody;         // the brace depth inside which a struct, union or enum body is stepped over (0: none)
    int externC;         // extern "C" { blocks open
    unsigned starAt;     // the stars count at the last '('
    unsigned tokNo;      // tokens pushed (prev is the tokNo-th)
    char expanding[TOK_MAX + 1];   // the macro whose expansion is read now
    RealScope *scope;    // the current function's names (the reference pass's)
};

// A name the recognizer hands on.  name is its buffer's, good until the
// next SYM_Get; a log keeps a copy of the text and hands on a Found of its
// own.  False at the end of the file.
struct Found {
    const char *name = nullptr;
    unsigned len = 0;
    unsigned hash = 0;   // NIDX_Hash of the name
    SymKind kind = SymKind::NONE;
    int line = 0;
    bool inBraces = false;
    bool isStatic = false;          // --real: declared static (registration)
    SymRole role = SymRole::TOP;    // --real: what it is to its user (reference pass)
    const char *note = nullptr;     // --real: made by this macro's expansion (or null)

    explicit operator bool() const { return name != nullptr; }
    bool Empty() const { return len == 0; }
};

struct Recognizer : Source {
    int varFlg = 0;   // variables are reported: -B clears it, but the reference pass looks them up always
    SymKind symKind = SymKind::NONE;
    int symLine = 0;
    KnownView *knownView = nullptr;   // null: the known names themselves

    // --real (opts.real): the C reading rules are kept (see RealScan), and
    // the role of the name handed on in the reference pass.
    SymRole symRole = SymRole::TOP;
    bool symStatic = false;            // the name handed on is declared static (registration)
    const char *symNote = nullptr;     // ... made by this macro's expansion (or null)
    RealScan rs = {};
    const MacroTable *macros = nullptr;   // the program's macros, for the invocations at top level
};
