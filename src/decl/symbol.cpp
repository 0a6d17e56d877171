#include "decl/symbol.h"

#include <cstdio>
#include <cstring>

#include "decl/macros.h"
#include "decl/nametbl.h"
#include "decl/real.h"
#include "decl/symbol_parts.h"

#include "base/encoding.h"
#include "base/settings.h"
#include "base/texts.h"
#include "scan/preproc.h"
#include "scan/source.h"
#include "scan/token.h"


// Inside braces, in a registration pass without -A, whether a name is
// known changes nothing that is kept but symLine, which a view then notes
// apart.  Not so by the BRANCHES rules: a directive read in the lookahead
// after an unknown name may set the depth back to the top level, where
// the name then counts.  A scan alone sees every known name, and needs no
// such note.
static bool SYM_InBody()
{
    return scan.passFlg == 0 && scan.braceLvl > 0 && !scan.settings->localFlg && !scan.branches
           && !(scan.knownView && scan.knownView->alone);
}

static bool SYM_KnownInBody(const char *name, size_t len, unsigned hash)
{
    return SYM_InBody() ? NAME_KnownInBodyHashed(name, len, hash) : NAME_KnownHashed(name, len, hash);
}

// With --lenient a string or character constant inside a stepped-over
// group is stepped over whole, so that a parenthesis in it counts for
// nothing.
static void SYM_SkipQuoted(int quote)
{
    if (quote == '"') {
        while (SRC_GetLit() != '"')
            ;
        return;
    }
    TOK_SkipCharConst();
}

// A group stepped over by the BRANCHES rules: its depth is the scan's,
// for the branch rule to set at a directive, and only a closing character
// ends the group.
[[gnu::noinline]] static void SYM_SkipGroupByBranches(int open, int close)
{
    scan.inGroup = true;
    scan.groupDepth = 1;
    for (;;) {
        int c = SRC_NonBlank();
        if (c == open)
            scan.groupDepth++;
        else if (c == close && --scan.groupDepth <= 0)
            break;
        else if (c == '"' || c == '\'')
            SYM_SkipQuoted(c);
    }
    scan.inGroup = false;
}

// Steps over a group whose opening character has been read.  Characters,
// not tokens: quotes mean nothing here (but see --lenient).
void SYM_SkipGroup(int open, int close)
{
    if (scan.branches) {
        SYM_SkipGroupByBranches(open, close);
        return;
    }
    int depth = 1;
    while (depth > 0) {
        int c = SRC_NonBlank();
        if (c == open)
            depth++;
        else if (c == close)
            depth--;
        else if (scan.lenient && (c == '"' || c == '\''))
            SYM_SkipQuoted(c);
    }
}

static bool SYM_IsTagKeyword(const char *s)
{
    return strcmp(s, "struct") == 0 || strcmp(s, "union") == 0 || strcmp(s, "enum") == 0;
}

// To the end of a #define line, whose '\n' is left to be read.  With
// --lenient an end of file ends the line too.
void SYM_SkipDefineLine()
{
    int c;
    while ((c = PP_LineChar()) != '\n' && c >= 0)
        ;
    SRC_UnGet(c);
}

// A #define inside a typedef or after a tag is not reported.
static void SYM_IgnoredDefine()
{
    TOK_Get();
    scan.events->IgnoredDefine(scan.lineNo, scan.tokBuf);
    SYM_SkipDefineLine();
}

int SYM_Typedef()
{
    if (scan.settings->dbgFlg)
        fprintf(scan.msgFp, TXT_TYPEDEF_TRACE, ENC_Out(scan.curFile), scan.lineNo);
    bool tag = false;   // with --lenient a tag is no type name
    // With --real the names in parentheses are a function type's
    // parameters, no type names, but for the first of the first group:
    // typedef int (*handler)(int code);
    int parens = 0, groups = 0;
    bool named = false;
    for (;;) {
        int t = TOK_Get();
        if (t < 0)
            SRC_EofError();
        if (scan.tokBuf[0]) {
            bool declarator = parens == 0 || (parens == 1 && groups == 1 && !named);
            if (!tag && (!scan.real || declarator))
                NAME_Learn(scan.tokBuf);
            named |= parens > 0;
            tag = scan.lenient && !tag && SYM_IsTagKeyword(scan.tokBuf);
        } else if (t == '(' || t == ')') {
            tag = false;
            groups += t == '(' && parens == 0;
            parens += t == '(' ? 1 : -1;
        } else if (t == TOK_DEFINE) {
            SYM_IgnoredDefine();
        } else if (t == '\n') {
            PP_Line();
        } else {
            // A tag is only the name right after its keyword: the name
            // after "struct {...}" is the type's.
            tag = false;
            if (t == '[' && scan.braceLvl == 0)
                SYM_SkipGroup('[', ']');
            else if (t == '{')
                // At every depth: a braced typedef inside a function body
                // must not leave its '}' to be counted without its '{'.
                SYM_SkipGroup('{', '}');
            else if (t == ';')
                return t;
        }
    }
}

int SYM_Struct()
{
    if (scan.settings->dbgFlg)
        fprintf(scan.msgFp, TXT_STRUCT_TRACE, ENC_Out(scan.curFile), scan.lineNo);
    int t = TOK_Get();
    if (t < 0)
        return 0;
    int c = t;
    if (t == TOK_NAME) {
        if (NAME_Peek(scan.tokBuf))
            return ' ';
        // With --lenient a tag is a type name right after its keyword
        // only: a function may have its spelling.
        if (!scan.lenient)
            NAME_Learn(scan.tokBuf);
        c = SRC_NeedUnlessLenient();   // the very next character: "s{" differs from "s {"
        // Only what is read on from here differs from a known tag's path.
        if ((c == '{' && scan.braceLvl == 0) || c == '\n' || c == TOK_DEFINE || c < 0)
            NAME_NoteUnknown(scan.tokBuf);
    }
    for (;;) {
        if (c == TOK_DEFINE) {
            SYM_IgnoredDefine();
            c = SRC_NeedUnlessLenient();
        } else if (c == '\n') {
            PP_Line();
            c = SRC_NeedUnlessLenient();
        } else if (c == '{' && scan.braceLvl == 0) {
            SYM_SkipGroup('{', '}');
            return '}';
        } else {
            SRC_UnGet(c);
            return ' ';
        }
    }
}

// After a #define marker: the macro name, or nothing to report.
static int SYM_Define(char *cand)
{
    TOK_Get();
    size_t len = static_cast<size_t>(scan.tokLen);
    memcpy(cand, scan.tokBuf, len + 1);
    if (cand[0] && !NAME_Known(cand)) {
        scan.symKind = SymKind::MACRO;
        scan.events->LineFrom(cand, false);
        scan.symLine = scan.lineNo;
        // With --real a macro without parameters that stands for
        // qualifiers only (LUA_API, __used) is known from here on, as a
        // keyword is.
        if (scan.real && REAL_DefineIsQualifier())
            NAME_Learn(cand);
        else if (!scan.real)
            SYM_SkipDefineLine();
        memcpy(scan.tokBuf, cand, len + 1);
        if (scan.settings->dbgFlg && scan.passFlg == 0)
            fprintf(scan.msgFp, TXT_DEFINE_TRACE, ENC_Out(scan.curFile), scan.lineNo, ENC_Out(cand));
        return TOK_NAME;
    }
    // tokBuf keeps what the name read left in it, even a known name, which
    // is then registered with the line of the name looked up before.
    if (cand[0])
        NAME_NoteStaleLine();
    SYM_SkipDefineLine();
    return ' ';
}

// A name followed by a parameter list.  At top level the list is stepped
// over, and what follows it tells a declaration from a definition.
static void SYM_Function(bool starred)
{
    scan.symKind = SymKind::FUNCTION;
    if (scan.braceLvl != 0)
        return;
    if (scan.real) {
        scan.symKind = REAL_Header(starred);
        return;
    }
    SYM_SkipGroup('(', ')');
    int c = SRC_NonBlankUnlessLenient();   // a file may end with a macro call
    SRC_UnGet(c);
    if (c == ',' || c == ';' || c == '(' || c == '=')
        scan.symKind = SymKind::PROTOTYPE;
}

static void SYM_Trace(int cur)
{
    if (!scan.settings->dbgFlg || !scan.settings->progFlg)
        return;
    if (cur < 0)
        fprintf(scan.msgFp, TXT_EOF_TRACE, ENC_Out(scan.curFile), scan.lineNo);
    else
        fprintf(scan.msgFp, TXT_SYMGET_TRACE, ENC_Out(scan.curFile), scan.symLine, ENC_Out(scan.tokBuf),
                static_cast<int>(strlen(scan.tokBuf)), scan.braceLvl);
}

static void SYM_Brace(int c)
{
    bool trace = scan.settings->dbgFlg && scan.passFlg == 0;
    if (c == '{') {
        scan.braceLvl++;
        if (trace)
            fprintf(scan.msgFp, TXT_OPEN_BRACE_TRACE, ENC_Out(scan.curFile), scan.lineNo, scan.braceLvl);
        return;
    }
    if (trace)
        fprintf(scan.msgFp, TXT_CLOSE_BRACE_TRACE, ENC_Out(scan.curFile), scan.lineNo, scan.braceLvl);
    scan.braceLvl--;
    if (scan.braceLvl == 0) {
        scan.events->RegionEnd(scan.lineNo + 1);
        scan.inInit = false;   // an initializer's braces end it
    }
}

// In the reference pass, with --lenient, the tag after its keyword is not
// looked up: it names no function.
// Whether a tag was read (into tokBuf).
static bool SYM_SkipTag()
{
    int c = SRC_NonBlankUnlessLenient();
    SRC_UnGet(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
        TOK_Get();
        return true;
    }
    return false;
}

// A ')' at top level closes a parenthesis that the initializer rule
// counted, also one read by the lookahead after "(name".
static void SYM_CloseTopParen()
{
    if (scan.braceLvl == 0 && scan.topParens > 0)
        scan.topParens--;
}

// With --lenient the names of a top-level initializer, after '=' up to the
// ',' or ';' at its depth, are no definitions: in "int x = FOO;" FOO is
// not a variable of the file.  The parentheses that top-level tokens open
// are counted, so that an '=' inside a macro call starts nothing.
static bool SYM_Initializer(int cur, int prev)
{
    if (scan.braceLvl != 0)
        return false;
    if (cur == '(') {
        scan.topParens++;
    } else if (cur == ')') {
        SYM_CloseTopParen();
    } else if ((cur == ',' || cur == ';') && scan.topParens == 0) {
        scan.inInit = false;
    } else if (cur == '=' && scan.topParens == 0 && !scan.inInit && prev != '=' && prev != '!'
               && prev != '<' && prev != '>') {
        int d = SRC_Get();
        SRC_UnGet(d);
        scan.inInit = d != '=';
    }
    return scan.inInit && scan.tokBuf[0];
}

// The first character after a name.  With --lenient a file may end
// there at top level (a last bare macro call such as MACHINE_END).
static int SYM_LookAhead()
{
    return scan.braceLvl == 0 ? SRC_NonBlankUnlessLenient() : SRC_NonBlank();
}

// The name handed on, back in tokBuf after the lookahead, with the
// length and hash it was looked up by.
static void SYM_PutBack(const char *cand, size_t len, unsigned hash)
{
    memcpy(scan.tokBuf, cand, len + 1);
    scan.tokLen = static_cast<int>(len);
    scan.tokHash = hash;
}

// A name handed on by any other way is measured and hashed here.
static void SYM_Measure()
{
    size_t len = strlen(scan.tokBuf);
    scan.tokLen = static_cast<int>(len);
    scan.tokHash = NIDX_Hash(scan.tokBuf, len);
}

// What SYM_Get hands on: the name found (cur not negative), or the end of
// the file, which may not fall inside braces.
static int SYM_Ended(int cur, bool hashed)
{
    SYM_Trace(cur);
    if (cur >= 0) {
        if (!hashed)
            SYM_Measure();
        return 1;
    }
    if (scan.braceLvl != 0)
        SRC_EofError();
    scan.tokBuf[0] = 0;
    return 0;
}

namespace {
// What a name read comes to with --real: passed over, handed on, or the
// end of the file.
enum class RealStep { NEXT, HANDED, END };
}

// The name in tokBuf (prev the token before it, init: in a top-level
// initializer), by the C reading rules; cur is left as SYM_Get's loop
// wants it.
static RealStep SYM_RealName(char *cand, int prev, bool init, int &cur, bool &hashed)
{
    const bool refPass = scan.passFlg == 1;
    if (refPass && scan.rs.tagBody && scan.braceLvl >= scan.rs.tagBody) {
        REAL_BodyWord(scan.tokBuf);
        REAL_NameHanded();   // a member declared in a struct body
        return RealStep::NEXT;
    }
    if (!refPass && strcmp(scan.tokBuf, "typedef") == 0) {
        cur = SYM_Typedef();
        REAL_Punct(';');
        return RealStep::NEXT;
    }
    if (SYM_IsTagKeyword(scan.tokBuf)) {
        if (refPass) {
            bool named = SYM_SkipTag();
            REAL_AfterTag(named ? scan.tokBuf : "");
            return RealStep::NEXT;
        }
        cur = SYM_Struct();
        if (cur == 0)
            return RealStep::END;
        REAL_TypeSeen();   // what follows is declared by the type
        return RealStep::NEXT;
    }
    size_t len = static_cast<size_t>(scan.tokLen);
    unsigned hash = NIDX_Hash(scan.tokBuf, len);
    if (SYM_KnownInBody(scan.tokBuf, len, hash)) {
        REAL_KnownWord(scan.tokBuf, len, hash);
        return RealStep::NEXT;
    }
    const bool body = scan.braceLvl > 0 || init;
    scan.events->LineFrom(scan.tokBuf, SYM_InBody());
    scan.symLine = scan.lineNo;
    memcpy(cand, scan.tokBuf, len + 1);
    unsigned starAt = scan.rs.starAt;
    cur = SYM_LookAhead();
    bool function = cur == '(';
    bool starred = false, closed = false;
    if (!function && prev == '(' && cur == ')') {
        closed = true;
        // (name)(...) and (*name)(...); the ')' closes the '(' before.
        starred = scan.stars != starAt;
        scan.rs.parens--;
        SYM_CloseTopParen();
        cur = SYM_LookAhead();
        function = cur == '(';
    }
    if (refPass && body)
        REAL_PointerName(cand, len, cur);
    else if (refPass)
        REAL_PointerTop(cand, len, cur);
    if (body ? refPass && REAL_HiddenUse(cur, hash) : REAL_SkipTopName(cur)) {
        SRC_UnGet(cur);
        REAL_NameHanded();
        if (closed)
            REAL_Closed();
        return RealStep::NEXT;
    }
    function = cur == '(';   // also f OF((...)), now f(...)
    // A macro of the program invoked at top level stands for what
    // it expands to: SYSCALL_DEFINE3(read, ...) defines sys_read.
    // An expansion is read whole: nothing in it is expanded again.
    if (function && !body && !closed && scan.macros && !scan.inFp->inserted
        && MACRO_IsFunctionLike(*scan.macros, cand, len, hash) && REAL_Expand(cand))
        return RealStep::NEXT;
    scan.symStatic = !body && scan.rs.sawStatic;
    scan.symNote = !body && scan.inFp->inserted && scan.rs.expanding[0] ? scan.rs.expanding : nullptr;
    REAL_NameHanded();
    if (closed)
        REAL_Closed();   // (T)x is a cast, not a declaration of x
    if (function) {
        if (body) {
            scan.symKind = SymKind::FUNCTION;
            REAL_Punct('(');   // the call's, read by the lookahead
        } else {
            SYM_Function(starred);
        }
        scan.symRole = body ? SymRole::CALL : SymRole::TOP;
        SYM_PutBack(cand, len, hash);
        hashed = true;
        cur = TOK_NAME;
        return RealStep::HANDED;
    }
    SRC_UnGet(cur);
    scan.symKind = SymKind::VARIABLE;
    cur = TOK_NAME;
    if (scan.varFlg) {
        scan.symRole = body ? SymRole::REF : SymRole::TOP;
        SYM_PutBack(cand, len, hash);
        hashed = true;
        return RealStep::HANDED;
    }
    return RealStep::NEXT;
}

// A character token between names, the same in both readings: an array
// size at top level stepped over, a line's end for the preprocessor, a
// brace counted.
static void SYM_Punct(int cur)
{
    if (cur == '[' && scan.braceLvl == 0)
        SYM_SkipGroup('[', ']');
    else if (cur == '\n')
        PP_Line();
    else if (cur == '{' || cur == '}')
        SYM_Brace(cur);
}

// SYM_Get by the C reading rules of --real (decl/real.cpp).  In the
// reference pass each name handed on has its role: a top-level name, a
// use that calls or only names, a #define's name and its body's end.
static int SYM_GetReal()
{
    char cand[TOK_MAX + 2];
    int cur = 0;
    bool hashed = false;
    const bool refPass = scan.passFlg == 1;
    scan.symRole = SymRole::TOP;
    scan.symStatic = false;
    scan.symNote = nullptr;
    if (scan.rs.inDefine) {
        REAL_DefineBody();
        SYM_Measure();
        return 1;
    }
    for (;;) {
        int prev = cur;
        cur = TOK_Get();
        if (cur < 0)
            break;
        scan.symKind = SymKind::NONE;
        if (cur == TOK_DEFINE) {
            if (!refPass) {
                cur = SYM_Define(cand);
                break;
            }
            if (REAL_DefineStart()) {
                cur = TOK_NAME;
                break;
            }
            continue;
        }
        // The names of a top-level initializer define nothing; in the
        // reference pass they are the variable's uses.
        bool init = scan.lenient && SYM_Initializer(cur, prev);
        if (init && !refPass)
            continue;
        if (scan.tokBuf[0]) {
            RealStep step = SYM_RealName(cand, prev, init, cur, hashed);
            if (step == RealStep::NEXT)
                continue;
            break;
        }
        if (REAL_Punct(cur))
            continue;
        SYM_Punct(cur);
    }
    return SYM_Ended(cur, hashed);
}

// Reads on to the next name worth reporting.  Returns 1 with the name in
// tokBuf (possibly empty), or 0 at the end of the file.
int SYM_Get()
{
    if (scan.real)
        return SYM_GetReal();
    char cand[TOK_MAX + 2];   // the lookahead may run PP_Line over tokBuf
    int cur = 0;
    bool hashed = false;   // the name handed on has its tokLen and tokHash
    for (;;) {
        int prev = cur;
        cur = TOK_Get();
        if (cur < 0)
            break;
        scan.symKind = SymKind::NONE;
        if (cur == TOK_DEFINE) {
            cur = SYM_Define(cand);
            break;
        }
        if (scan.lenient && SYM_Initializer(cur, prev))
            continue;
        if (scan.tokBuf[0]) {
            if (scan.passFlg == 0) {
                if (strcmp(scan.tokBuf, "typedef") == 0) {
                    cur = SYM_Typedef();
                    continue;
                }
                if (SYM_IsTagKeyword(scan.tokBuf)) {
                    cur = SYM_Struct();
                    if (cur == 0)
                        break;
                    continue;
                }
            } else if (scan.lenient && SYM_IsTagKeyword(scan.tokBuf)) {
                SYM_SkipTag();
                continue;
            }
            size_t len = static_cast<size_t>(scan.tokLen);
            unsigned hash = NIDX_Hash(scan.tokBuf, len);
            if (SYM_KnownInBody(scan.tokBuf, len, hash))
                continue;
            scan.events->LineFrom(scan.tokBuf, SYM_InBody());
            scan.symLine = scan.lineNo;
            memcpy(cand, scan.tokBuf, len + 1);
            cur = SYM_LookAhead();
            bool function = cur == '(';
            if (!function && prev == '(' && cur == ')') {
                // (name)(...) and (*name)(...) are functions too.
                if (scan.lenient)
                    SYM_CloseTopParen();
                cur = SYM_LookAhead();
                function = cur == '(';
            }
            if (function) {
                SYM_Function(false);
                SYM_PutBack(cand, len, hash);
                hashed = true;
                cur = TOK_NAME;
                break;
            }
            SRC_UnGet(cur);
            scan.symKind = SymKind::VARIABLE;
            cur = TOK_NAME;
            if (scan.varFlg) {
                SYM_PutBack(cand, len, hash);
                hashed = true;
                break;
            }
            continue;
        }
        SYM_Punct(cur);
    }
    return SYM_Ended(cur, hashed);
}
