// The state of the scan of one file: the character source, the token
// reader and the #if stack (Source).  The worker that reads the file owns
// it and hands it to every routine of scan/; the declaration recognizer's
// state builds on it (decl/recognizer.h).
#pragma once
#include <cstdio>

#include "base/instream.h"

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

// The options of the run that a scan reads, taken from its settings as
// the scan of a file is made ready (SCAN_Options).
struct ScanOptions {
    bool trace = false;        // -D: the registration pass's traces
    bool progress = false;     // progress lines shown (with -D, the traces they add)
    bool local = false;        // names inside braces are registered too
    bool reportVars = true;    // variables are reported (-B clears it)
    bool lenient = false;      // --lenient: a file read by the first rules that read it through
    bool real = false;         // --real: the C reading rules
    int encoding = 0;          // --input-encoding, as ENC_* (the rules in base/encoding.h)
};
ScanOptions SCAN_Options(const Settings &settings);

// The scan of one file, handed to every routine of scan/ as its first
// argument: the file's bytes and the reading position, the token reader,
// the #if stack, and the nesting of braces and groups that the line starts
// record and restore.
struct Source {
    ScanOptions opts;
    ScanEvents *events = nullptr;         // told what the registration pass meets
    FILE *msgFp = nullptr;                // where traces and messages go
    const char *curFile = nullptr;        // the file being read, as given
    int passFlg = 0;                      // 0 registration, 1 reference
    // The rules of this file (ScanRules): any --lenient rules, and the
    // branch rule of BRANCHES.
    bool lenient = false;
    bool branches = false;
    bool inUtf8 = false;        // the file is read as UTF-8, else as code page 932
    bool inUtf8Known = false;   // ... as chosen already for this file

    // Character source.
    InStream *inFp = nullptr;
    int lineNo = 0;
    // Pending values, handed out again before the file's next byte.  The
    // count is explicit, so a pushed-back NUL byte comes out again like
    // any other.
    int pushStack[PUSH_MAX];
    int pushCnt = 0;
    unsigned stars = 0;   // '*' met in the file, each handed out as a blank

    // Token reader: the last name read, and its length.  When SYM_Get
    // hands a name on, tokHash is its NIDX_Hash too: the name is hashed
    // once for all the lookups made of it.
    char tokBuf[TOK_MAX + 1] = {};
    int tokLen = 0;
    unsigned tokHash = 0;

    // Line starts.
    IfEntry ifStack[IF_MAX];
    int Mif_p = 0;     // entries in ifStack
    int asmFlag = 0;   // inside #asm ... #endasm

    // The nesting the line starts act on.
    int braceLvl = 0;
    // The depth inside a group stepped over (a parameter list, brackets,
    // a tag's body); inGroup while one is.
    int groupDepth = 0;
    bool inGroup = false;
    // With --lenient, inside a top-level initializer (after '=' up to the
    // ',' or ';' that ends it), and its parentheses open.
    bool inInit = false;
    int topParens = 0;
};


inline void SCAN_SetRules(Source &src, ScanRules r)
{
    src.lenient = r != ScanRules::STRICT;
    src.branches = r == ScanRules::BRANCHES;
}

// What the registration scan meets beyond its names, told to whoever runs
// the pass: at once, or noted to be done in file order.
struct ScanEvents {
    virtual void RegionEnd(int line) = 0;   // a top-level brace closed; the next piece may start at line
    // The recognizer's line, lineBefore, is about to take line, for name
    // (inBody: a lookup inside braces).
    virtual void LineFrom(const char *name, bool inBody, int lineBefore, int line) = 0;
    virtual void IgnoredDefine(int line, const char *name) = 0;
    virtual void BraceMismatch(int ifLine, int line, int ifDir, int dir) = 0;

protected:
    ~ScanEvents() = default;
};
