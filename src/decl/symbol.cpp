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
static bool SYM_InBody(Recognizer &rd)
{
    return rd.passFlg == 0 && rd.braceLvl > 0 && !rd.opts.local && !rd.branches
           && !(rd.knownView && rd.knownView->alone);
}

// symLine takes the line of the name met (inBody: as SYM_InBody tells),
// and the events learn the line it had.
static void SYM_TakeLine(Recognizer &rd, const char *name, bool inBody)
{
    rd.events->LineFrom(name, inBody, rd.symLine, rd.lineNo);
    rd.symLine = rd.lineNo;
}

static bool SYM_KnownInBody(Recognizer &rd, const char *name, size_t len, unsigned hash)
{
    return SYM_InBody(rd) ? NAME_KnownInBodyHashed(rd.knownView, name, len, hash) : NAME_KnownHashed(rd.knownView, name, len, hash);
}

// With --lenient a string or character constant inside a stepped-over
// group is stepped over whole, so that a parenthesis in it counts for
// nothing.
static void SYM_SkipQuoted(Recognizer &rd, int quote)
{
    if (quote == '"') {
        while (SRC_GetLit(rd) != '"')
            ;
        return;
    }
    TOK_SkipCharConst(rd);
}

// A group stepped over by the BRANCHES rules: its depth is the scan's,
// for the branch rule to set at a directive, and only a closing character
// ends the group.
[[gnu::noinline]] static void SYM_SkipGroupByBranches(Recognizer &rd, int open, int close)
{
    rd.inGroup = true;
    rd.groupDepth = 1;
    for (;;) {
        int c = SRC_NonBlank(rd);
        if (c == open)
            rd.groupDepth++;
        else if (c == close && --rd.groupDepth <= 0)
            break;
        else if (c == '"' || c == '\'')
            SYM_SkipQuoted(rd, c);
    }
    rd.inGroup = false;
}

// Steps over a group whose opening character has been read.  Characters,
// not tokens: quotes mean nothing here (but see --lenient).
void SYM_SkipGroup(Recognizer &rd, int open, int close)
{
    if (rd.branches) {
        SYM_SkipGroupByBranches(rd, open, close);
        return;
    }
    int depth = 1;
    while (depth > 0) {
        int c = SRC_NonBlank(rd);
        if (c == open)
            depth++;
        else if (c == close)
            depth--;
        else if (rd.lenient && (c == '"' || c == '\''))
            SYM_SkipQuoted(rd, c);
    }
}

// s: a name in a buffer of tokBuf's size (TOK_Is).
static bool SYM_IsTagKeyword(const char *s)
{
    return TOK_Is(s, "struct") || TOK_Is(s, "union") || TOK_Is(s, "enum");
}

// To the end of a #define line, whose '\n' is left to be read.  With
// --lenient an end of file ends the line too.
void SYM_SkipDefineLine(Recognizer &rd)
{
    int c;
    while ((c = PP_LineChar(rd)) != '\n' && c >= 0)
        ;
    SRC_UnGet(rd, c);
}

// A #define inside a typedef or after a tag is not reported.
static void SYM_IgnoredDefine(Recognizer &rd)
{
    TOK_Get(rd);
    rd.events->IgnoredDefine(rd.lineNo, rd.tokBuf);
    SYM_SkipDefineLine(rd);
}

int SYM_Typedef(Recognizer &rd)
{
    if (rd.opts.trace)
        fprintf(rd.msgFp, TXT_TYPEDEF_TRACE, ENC_Out(rd.curFile), rd.lineNo);
    bool tag = false;   // with --lenient a tag is no type name
    // With --real the names in parentheses are a function type's
    // parameters, no type names, but for the first of the first group:
    // typedef int (*handler)(int code);
    int parens = 0, groups = 0;
    bool named = false;
    for (;;) {
        int t = TOK_Get(rd);
        if (t < 0)
            SRC_EofError(rd);
        if (rd.tokBuf[0]) {
            bool declarator = parens == 0 || (parens == 1 && groups == 1 && !named);
            if (!tag && (!rd.opts.real || declarator))
                NAME_Learn(rd.knownView, rd.tokBuf);
            named |= parens > 0;
            tag = rd.lenient && !tag && SYM_IsTagKeyword(rd.tokBuf);
        } else if (t == '(' || t == ')') {
            tag = false;
            groups += t == '(' && parens == 0;
            parens += t == '(' ? 1 : -1;
        } else if (t == TOK_DEFINE) {
            SYM_IgnoredDefine(rd);
        } else if (t == '\n') {
            PP_Line(rd);
        } else {
            // A tag is only the name right after its keyword: the name
            // after "struct {...}" is the type's.
            tag = false;
            if (t == '[' && rd.braceLvl == 0)
                SYM_SkipGroup(rd, '[', ']');
            else if (t == '{')
                // At every depth: a braced typedef inside a function body
                // must not leave its '}' to be counted without its '{'.
                SYM_SkipGroup(rd, '{', '}');
            else if (t == ';')
                return t;
        }
    }
}

int SYM_Struct(Recognizer &rd)
{
    if (rd.opts.trace)
        fprintf(rd.msgFp, TXT_STRUCT_TRACE, ENC_Out(rd.curFile), rd.lineNo);
    int t = TOK_Get(rd);
    if (t < 0)
        return 0;
    int c = t;
    if (t == TOK_NAME) {
        if (NAME_Peek(rd.knownView, rd.tokBuf))
            return ' ';
        // With --lenient a tag is a type name right after its keyword
        // only: a function may have its spelling.
        if (!rd.lenient)
            NAME_Learn(rd.knownView, rd.tokBuf);
        c = SRC_NeedUnlessLenient(rd);   // the very next character: "s{" differs from "s {"
        // Only what is read on from here differs from a known tag's path.
        if ((c == '{' && rd.braceLvl == 0) || c == '\n' || c == TOK_DEFINE || c < 0)
            NAME_NoteUnknown(rd.knownView, rd.tokBuf);
    }
    for (;;) {
        if (c == TOK_DEFINE) {
            SYM_IgnoredDefine(rd);
            c = SRC_NeedUnlessLenient(rd);
        } else if (c == '\n') {
            PP_Line(rd);
            c = SRC_NeedUnlessLenient(rd);
        } else if (c == '{' && rd.braceLvl == 0) {
            SYM_SkipGroup(rd, '{', '}');
            return '}';
        } else {
            SRC_UnGet(rd, c);
            return ' ';
        }
    }
}

// After a #define marker: the macro name, or nothing to report.
static int SYM_Define(Recognizer &rd, char *cand)
{
    TOK_Get(rd);
    size_t len = static_cast<size_t>(rd.tokLen);
    memcpy(cand, rd.tokBuf, len + 1);
    if (cand[0] && !NAME_Known(rd.knownView, cand)) {
        rd.symKind = SymKind::MACRO;
        SYM_TakeLine(rd, cand, false);
        // With --real a macro without parameters that stands for
        // qualifiers only (LUA_API, __used) is known from here on, as a
        // keyword is.
        if (rd.opts.real && REAL_DefineIsQualifier(rd))
            NAME_Learn(rd.knownView, cand);
        else if (!rd.opts.real)
            SYM_SkipDefineLine(rd);
        memcpy(rd.tokBuf, cand, len + 1);
        if (rd.opts.trace && rd.passFlg == 0)
            fprintf(rd.msgFp, TXT_DEFINE_TRACE, ENC_Out(rd.curFile), rd.lineNo, ENC_Out(cand));
        return TOK_NAME;
    }
    // tokBuf keeps what the name read left in it, even a known name, which
    // is then registered with the line of the name looked up before.
    if (cand[0])
        NAME_NoteStaleLine(rd.knownView);
    SYM_SkipDefineLine(rd);
    return ' ';
}

// A name followed by a parameter list.  At top level the list is stepped
// over, and what follows it tells a declaration from a definition.
static void SYM_Function(Recognizer &rd, bool starred)
{
    rd.symKind = SymKind::FUNCTION;
    if (rd.braceLvl != 0)
        return;
    if (rd.opts.real) {
        rd.symKind = REAL_Header(rd, starred);
        return;
    }
    SYM_SkipGroup(rd, '(', ')');
    int c = SRC_NonBlankUnlessLenient(rd);   // a file may end with a macro call
    SRC_UnGet(rd, c);
    if (c == ',' || c == ';' || c == '(' || c == '=')
        rd.symKind = SymKind::PROTOTYPE;
}

static void SYM_Trace(Recognizer &rd, int cur)
{
    if (!rd.opts.trace || !rd.opts.progress)
        return;
    if (cur < 0)
        fprintf(rd.msgFp, TXT_EOF_TRACE, ENC_Out(rd.curFile), rd.lineNo);
    else
        fprintf(rd.msgFp, TXT_SYMGET_TRACE, ENC_Out(rd.curFile), rd.symLine, ENC_Out(rd.tokBuf),
                static_cast<int>(strlen(rd.tokBuf)), rd.braceLvl);
}

static void SYM_Brace(Recognizer &rd, int c)
{
    bool trace = rd.opts.trace && rd.passFlg == 0;
    if (c == '{') {
        rd.braceLvl++;
        if (trace)
            fprintf(rd.msgFp, TXT_OPEN_BRACE_TRACE, ENC_Out(rd.curFile), rd.lineNo, rd.braceLvl);
        return;
    }
    if (trace)
        fprintf(rd.msgFp, TXT_CLOSE_BRACE_TRACE, ENC_Out(rd.curFile), rd.lineNo, rd.braceLvl);
    rd.braceLvl--;
    if (rd.braceLvl == 0) {
        rd.events->RegionEnd(rd.lineNo + 1);
        rd.inInit = false;   // an initializer's braces end it
    }
}

// In the reference pass, with --lenient, the tag after its keyword is not
// looked up: it names no function.
// Whether a tag was read (into tokBuf).
static bool SYM_SkipTag(Recognizer &rd)
{
    int c = SRC_NonBlankUnlessLenient(rd);
    SRC_UnGet(rd, c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
        TOK_Get(rd);
        return true;
    }
    return false;
}

// A ')' at top level closes a parenthesis that the initializer rule
// counted, also one read by the lookahead after "(name".
static void SYM_CloseTopParen(Recognizer &rd)
{
    if (rd.braceLvl == 0 && rd.topParens > 0)
        rd.topParens--;
}

// With --lenient the names of a top-level initializer, after '=' up to the
// ',' or ';' at its depth, are no definitions: in "int x = FOO;" FOO is
// not a variable of the file.  The parentheses that top-level tokens open
// are counted, so that an '=' inside a macro call starts nothing.  Its
// callers look at the depth first: it is asked of every token.
static bool SYM_Initializer(Recognizer &rd, int cur, int prev)
{
    if (rd.braceLvl != 0)
        return false;
    if (cur == '(') {
        rd.topParens++;
    } else if (cur == ')') {
        SYM_CloseTopParen(rd);
    } else if ((cur == ',' || cur == ';') && rd.topParens == 0) {
        rd.inInit = false;
    } else if (cur == '=' && rd.topParens == 0 && !rd.inInit && prev != '=' && prev != '!'
               && prev != '<' && prev != '>') {
        int d = SRC_Get(rd);
        SRC_UnGet(rd, d);
        rd.inInit = d != '=';
    }
    return rd.inInit && rd.tokBuf[0];
}

// The first character after a name.  With --lenient a file may end
// there at top level (a last bare macro call such as MACHINE_END).
static int SYM_LookAhead(Recognizer &rd)
{
    return rd.braceLvl == 0 ? SRC_NonBlankUnlessLenient(rd) : SRC_NonBlank(rd);
}

// The name handed on, back in tokBuf after the lookahead, with the
// length and hash it was looked up by.
static void SYM_PutBack(Recognizer &rd, const char *cand, size_t len, unsigned hash)
{
    memcpy(rd.tokBuf, cand, len + 1);
    rd.tokLen = static_cast<int>(len);
    rd.tokHash = hash;
}

// A name handed on by any other way is measured and hashed here.
static void SYM_Measure(Recognizer &rd)
{
    size_t len = strlen(rd.tokBuf);
    rd.tokLen = static_cast<int>(len);
    rd.tokHash = NIDX_Hash(rd.tokBuf, len);
}

// The name the recognizer hands on, as a value: its text stays in tokBuf
// until the next SYM_Get.
static Found SYM_Handed(const Recognizer &rd)
{
    Found f;
    f.name = rd.tokBuf;
    f.len = static_cast<unsigned>(rd.tokLen);
    f.hash = rd.tokHash;
    f.kind = rd.symKind;
    f.line = rd.symLine;
    f.inBraces = rd.braceLvl > 0;
    f.isStatic = rd.symStatic;
    f.role = rd.symRole;
    f.note = rd.symNote;
    return f;
}

// What SYM_Get hands on: the name found (cur not negative), or the end of
// the file, which may not fall inside braces.
static Found SYM_Ended(Recognizer &rd, int cur, bool hashed)
{
    SYM_Trace(rd, cur);
    if (cur >= 0) {
        if (!hashed)
            SYM_Measure(rd);
        return SYM_Handed(rd);
    }
    if (rd.braceLvl != 0)
        SRC_EofError(rd);
    rd.tokBuf[0] = 0;
    return Found{};
}

namespace {
// What a name read comes to with --real: passed over, handed on, or the
// end of the file.
enum class RealStep { NEXT, HANDED, END };
}

// The name in tokBuf (prev the token before it, init: in a top-level
// initializer), by the C reading rules; cur is left as SYM_Get's loop
// wants it.
static RealStep SYM_RealName(Recognizer &rd, char *cand, int prev, bool init, int &cur, bool &hashed)
{
    const bool refPass = rd.passFlg == 1;
    if (refPass && rd.rs.tagBody && rd.braceLvl >= rd.rs.tagBody) {
        REAL_BodyWord(rd, rd.tokBuf);
        REAL_NameHanded(rd);   // a member declared in a struct body
        return RealStep::NEXT;
    }
    if (!refPass && TOK_Is(rd.tokBuf, "typedef")) {
        cur = SYM_Typedef(rd);
        REAL_Punct(rd, ';');
        return RealStep::NEXT;
    }
    if (SYM_IsTagKeyword(rd.tokBuf)) {
        if (refPass) {
            bool named = SYM_SkipTag(rd);
            REAL_AfterTag(rd, named ? rd.tokBuf : "");
            return RealStep::NEXT;
        }
        cur = SYM_Struct(rd);
        if (cur == 0)
            return RealStep::END;
        REAL_TypeSeen(rd);   // what follows is declared by the type
        return RealStep::NEXT;
    }
    size_t len = static_cast<size_t>(rd.tokLen);
    unsigned hash = NIDX_Hash(rd.tokBuf, len);
    if (SYM_KnownInBody(rd, rd.tokBuf, len, hash)) {
        REAL_KnownWord(rd, rd.tokBuf, len, hash);
        return RealStep::NEXT;
    }
    const bool body = rd.braceLvl > 0 || init;
    SYM_TakeLine(rd, rd.tokBuf, SYM_InBody(rd));
    memcpy(cand, rd.tokBuf, len + 1);
    unsigned starAt = rd.rs.starAt;
    cur = SYM_LookAhead(rd);
    bool function = cur == '(';
    bool starred = false, closed = false;
    if (!function && prev == '(' && cur == ')') {
        closed = true;
        // (name)(...) and (*name)(...); the ')' closes the '(' before.
        starred = rd.stars != starAt;
        rd.rs.parens--;
        SYM_CloseTopParen(rd);
        cur = SYM_LookAhead(rd);
        function = cur == '(';
    }
    if (refPass && body)
        REAL_PointerName(rd, cand, len, cur);
    else if (refPass)
        REAL_PointerTop(rd, cand, len, cur);
    if (body ? refPass && REAL_HiddenUse(rd, cur, hash) : REAL_SkipTopName(rd, cur)) {
        SRC_UnGet(rd, cur);
        REAL_NameHanded(rd);
        if (closed)
            REAL_Closed(rd);
        return RealStep::NEXT;
    }
    function = cur == '(';   // also f OF((...)), now f(...)
    // A macro of the program invoked at top level stands for what
    // it expands to: SYSCALL_DEFINE3(read, ...) defines sys_read.
    // An expansion is read whole: nothing in it is expanded again.
    if (function && !body && !closed && rd.macros && !rd.inFp->inserted
        && MACRO_IsFunctionLike(*rd.macros, cand, len, hash) && REAL_Expand(rd, cand))
        return RealStep::NEXT;
    rd.symStatic = !body && rd.rs.sawStatic;
    rd.symNote = !body && rd.inFp->inserted && rd.rs.expanding[0] ? rd.rs.expanding : nullptr;
    REAL_NameHanded(rd);
    if (closed)
        REAL_Closed(rd);   // (T)x is a cast, not a declaration of x
    if (function) {
        if (body) {
            rd.symKind = SymKind::FUNCTION;
            REAL_Punct(rd, '(');   // the call's, read by the lookahead
        } else {
            SYM_Function(rd, starred);
        }
        rd.symRole = body ? SymRole::CALL : SymRole::TOP;
        SYM_PutBack(rd, cand, len, hash);
        hashed = true;
        cur = TOK_NAME;
        return RealStep::HANDED;
    }
    SRC_UnGet(rd, cur);
    rd.symKind = SymKind::VARIABLE;
    cur = TOK_NAME;
    if (rd.varFlg) {
        rd.symRole = body ? SymRole::REF : SymRole::TOP;
        SYM_PutBack(rd, cand, len, hash);
        hashed = true;
        return RealStep::HANDED;
    }
    return RealStep::NEXT;
}

// A character token between names, the same in both readings: an array
// size at top level stepped over, a line's end for the preprocessor, a
// brace counted.
static void SYM_Punct(Recognizer &rd, int cur)
{
    if (cur == '[' && rd.braceLvl == 0)
        SYM_SkipGroup(rd, '[', ']');
    else if (cur == '\n')
        PP_Line(rd);
    else if (cur == '{' || cur == '}')
        SYM_Brace(rd, cur);
}

// SYM_Get by the C reading rules of --real (decl/real.cpp).  In the
// reference pass each name handed on has its role: a top-level name, a
// use that calls or only names, a #define's name and its body's end.
static Found SYM_GetReal(Recognizer &rd)
{
    char cand[TOK_MAX + 2];
    int cur = 0;
    bool hashed = false;
    const bool refPass = rd.passFlg == 1;
    rd.symRole = SymRole::TOP;
    rd.symStatic = false;
    rd.symNote = nullptr;
    if (rd.rs.inDefine) {
        REAL_DefineBody(rd);
        SYM_Measure(rd);
        return SYM_Handed(rd);
    }
    for (;;) {
        int prev = cur;
        cur = TOK_Get(rd);
        if (cur < 0)
            break;
        rd.symKind = SymKind::NONE;
        if (cur == TOK_DEFINE) {
            if (!refPass) {
                cur = SYM_Define(rd, cand);
                break;
            }
            if (REAL_DefineStart(rd)) {
                cur = TOK_NAME;
                break;
            }
            continue;
        }
        // The names of a top-level initializer define nothing; in the
        // reference pass they are the variable's uses.
        bool init = rd.lenient && rd.braceLvl == 0 && SYM_Initializer(rd, cur, prev);
        if (init && !refPass)
            continue;
        if (rd.tokBuf[0]) {
            RealStep step = SYM_RealName(rd, cand, prev, init, cur, hashed);
            if (step == RealStep::NEXT)
                continue;
            break;
        }
        if (REAL_Punct(rd, cur))
            continue;
        SYM_Punct(rd, cur);
    }
    return SYM_Ended(rd, cur, hashed);
}

Found SYM_Get(Recognizer &rd)
{
    if (rd.opts.real)
        return SYM_GetReal(rd);
    char cand[TOK_MAX + 2];   // the lookahead may run PP_Line over tokBuf
    int cur = 0;
    bool hashed = false;   // the name handed on has its tokLen and tokHash
    for (;;) {
        int prev = cur;
        cur = TOK_Get(rd);
        if (cur < 0)
            break;
        rd.symKind = SymKind::NONE;
        if (cur == TOK_DEFINE) {
            cur = SYM_Define(rd, cand);
            break;
        }
        if (rd.lenient && rd.braceLvl == 0 && SYM_Initializer(rd, cur, prev))
            continue;
        if (rd.tokBuf[0]) {
            if (rd.passFlg == 0) {
                if (TOK_Is(rd.tokBuf, "typedef")) {
                    cur = SYM_Typedef(rd);
                    continue;
                }
                if (SYM_IsTagKeyword(rd.tokBuf)) {
                    cur = SYM_Struct(rd);
                    if (cur == 0)
                        break;
                    continue;
                }
            } else if (rd.lenient && SYM_IsTagKeyword(rd.tokBuf)) {
                SYM_SkipTag(rd);
                continue;
            }
            size_t len = static_cast<size_t>(rd.tokLen);
            unsigned hash = NIDX_Hash(rd.tokBuf, len);
            if (SYM_KnownInBody(rd, rd.tokBuf, len, hash))
                continue;
            SYM_TakeLine(rd, rd.tokBuf, SYM_InBody(rd));
            memcpy(cand, rd.tokBuf, len + 1);
            cur = SYM_LookAhead(rd);
            bool function = cur == '(';
            if (!function && prev == '(' && cur == ')') {
                // (name)(...) and (*name)(...) are functions too.
                if (rd.lenient)
                    SYM_CloseTopParen(rd);
                cur = SYM_LookAhead(rd);
                function = cur == '(';
            }
            if (function) {
                SYM_Function(rd, false);
                SYM_PutBack(rd, cand, len, hash);
                hashed = true;
                cur = TOK_NAME;
                break;
            }
            SRC_UnGet(rd, cur);
            rd.symKind = SymKind::VARIABLE;
            cur = TOK_NAME;
            if (rd.varFlg) {
                SYM_PutBack(rd, cand, len, hash);
                hashed = true;
                break;
            }
            continue;
        }
        SYM_Punct(rd, cur);
    }
    return SYM_Ended(rd, cur, hashed);
}
