// The state of the scan of one file, on the thread that reads it: the
// character source, the token reader, the #if stack and what the
// declaration recognizer keeps between tokens.  Every routine of scan/ and
// decl/ works on the thread's own, scan.
#pragma once
#include <cstdio>

#include "base/instream.h"
#include "base/per_thread.h"

struct KnownView;
struct Settings;
struct ScanEvents;

constexpr int PUSH_MAX = 256;   // values pending before the file's next byte
constexpr int TOK_MAX = 64;     // longer names are cut
constexpr int IF_MAX = 20;      // #if nesting

// What a name is, as the declaration recognizer tells it.  The values
// index the kind marks of the reports.
enum class SymKind : int {
    NONE,        // not a definition
    FUNCTION,
    PROTOTYPE,   // declared only
    VARIABLE,
    MACRO,
    COMMENT,     // known only from a list file's @comment
};

// The rules a file is read by.  With --lenient a file is read by the
// first of LENIENT, BRANCHES and STRICT under which it reads through, and
// the reference pass reads it by the same.
enum class ScanRules : unsigned char {
    STRICT,     // the default
    LENIENT,    // --lenient, braces and parentheses counted as they come
    BRANCHES,   // --lenient, each branch of a conditional from the depth at its #if
};

constexpr int NO_DEPTH = -1000000;   // a branch not ended yet

// With --real, what a name handed on by the reference pass is to its user.
enum class SymRole : unsigned char {
    TOP,         // met at top level: the user of what follows
    CALL,        // used and called: name(
    REF,         // used, only named: a callback, a table entry, &name
    MACRO,       // a #define's name: the user of its body's names
    MACRO_END,   // the #define's line ended (no name): inside a function, the function is the user again
};

struct RealScope;
struct MacroTable;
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

struct IfEntry {
    int dir;     // index in dirTbl
    int brace;   // braceLvl at the directive
    int line;
    // For the BRANCHES rules: the depths of braces and of a stepped-over
    // group at the opening directive, and at the end of the first branch
    // (NO_DEPTH until that branch has ended).
    int groupBrace;
    int firstEnd;
    int groupAt;
    int groupFirstEnd;
};

// Plain data with no constructor, so that it can be per thread at no cost.
struct ScanState {
    const Settings *settings;   // the run's, read only
    ScanEvents *events;         // told what the registration pass meets
    FILE *msgFp;                // where traces and messages go
    const char *curFile;        // the file being read, as given
    int passFlg;                // 0 registration, 1 reference
    // The rules of this file (ScanRules): any --lenient rules, and the
    // branch rule of BRANCHES.
    bool lenient;
    bool branches;
    bool inUtf8;                // the file is read as UTF-8, else as code page 932
    bool inUtf8Known;           // ... as chosen already for this file
    int varFlg;                 // variables are reported: -B clears it, but the reference pass looks them up always

    // Character source.
    InStream *inFp;
    int lineNo;
    // Pending values, handed out again before the file's next byte.  The
    // count is explicit, so a pushed-back NUL byte comes out again like
    // any other.
    int pushStack[PUSH_MAX];
    int pushCnt;

    // Token reader: the last name read, and its length.  When SYM_Get
    // hands a name on, tokHash is its NIDX_Hash too: the name is hashed
    // once for all the lookups made of it.
    char tokBuf[TOK_MAX + 1];
    int tokLen;
    unsigned tokHash;

    // Line starts.
    IfEntry ifStack[IF_MAX];
    int Mif_p;     // entries in ifStack
    int asmFlag;   // inside #asm ... #endasm

    // Declaration recognizer.
    SymKind symKind;
    int symLine;
    int braceLvl;
    // The depth inside a group stepped over (a parameter list, brackets,
    // a tag's body); inGroup while one is.
    int groupDepth;
    bool inGroup;
    // With --lenient, inside a top-level initializer (after '=' up to the
    // ',' or ';' that ends it), and its parentheses open.
    bool inInit;
    int topParens;
    int regionLine;   // where the next piece of the file begins
    KnownView *knownView;   // null: the known names themselves

    // --real: the C reading rules are kept (see RealScan), and the role of
    // the name handed on in the reference pass.
    bool real;
    SymRole symRole;
    bool symStatic;   // the name handed on is declared static (registration)
    const char *symNote;   // ... made by this macro's expansion (or null)
    unsigned stars;   // '*' met in the file, each handed out as a blank
    RealScan rs;
    const MacroTable *macros;   // the program's macros, for the invocations at top level
};

extern PER_THREAD ScanState scan;

inline void SCAN_SetRules(ScanRules r)
{
    scan.lenient = r != ScanRules::STRICT;
    scan.branches = r == ScanRules::BRANCHES;
}

// What the registration scan meets beyond its names, told to whoever runs
// the pass: at once, or noted to be done in file order.
struct ScanEvents {
    virtual void RegionEnd(int line) = 0;   // a top-level brace closed; the next piece may start at line
    // symLine is about to take lineNo, for name (inBody: a lookup inside braces).
    virtual void LineFrom(const char *name, bool inBody) = 0;
    virtual void IgnoredDefine(int line, const char *name) = 0;
    virtual void BraceMismatch(int ifLine, int line, int ifDir, int dir) = 0;

protected:
    ~ScanEvents() = default;
};
