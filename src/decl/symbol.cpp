#include "decl/symbol.h"

#include <cstdio>
#include <cstring>

#include "decl/nametbl.h"

#include "driver/driver.h"
#include "base/encoding.h"
#include "driver/options.h"
#include "base/texts.h"
#include "names/passes.h"
#include "scan/preproc.h"
#include "scan/source.h"
#include "scan/token.h"

PER_THREAD int symKind;
PER_THREAD int symLine;
PER_THREAD int braceLvl;
PER_THREAD int regionLine;

// Inside braces, in a registration pass without -A and --lenient, whether
// a name is known changes nothing that is kept but symLine.
static bool SYM_InBody() { return passFlg == 0 && braceLvl > 0 && !localFlg && !lenientFlg; }

static bool SYM_KnownInBody(const char *name)
{
    return SYM_InBody() ? NAME_KnownInBody(name) : NAME_Known(name);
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
    TOK_SkipCharRest(SRC_GetLit());
}

// Steps over a group whose opening character has been read.  Characters,
// not tokens: quotes mean nothing here (but see --lenient).
static void SYM_SkipGroup(int open, int close)
{
    int depth = 1;
    while (depth > 0) {
        int c = SRC_NonBlank();
        if (c == open)
            depth++;
        else if (c == close)
            depth--;
        else if (lenientFlg && (c == '"' || c == '\''))
            SYM_SkipQuoted(c);
    }
}

// To the end of a #define line, whose '\n' is left to be read.  With
// --lenient an end of file ends the line too.
static void SYM_SkipDefineLine()
{
    int c;
    while ((c = SRC_NeedUnlessLenient()) != '\n' && c >= 0)
        ;
    SRC_UnGet(c);
}

// A #define inside a typedef or after a tag is not reported.
static void SYM_IgnoredDefine()
{
    TOK_Get();
    REG_IgnoredDefine(lineNo, tokBuf);
    SYM_SkipDefineLine();
}

int SYM_Typedef()
{
    if (dbgFlg)
        fprintf(msgFp, TXT_TYPEDEF_TRACE, ENC_Out(curFile), lineNo);
    for (;;) {
        int t = TOK_Get();
        if (t < 0)
            SRC_EofError();
        if (tokBuf[0])
            NAME_Learn(tokBuf);
        else if (t == TOK_DEFINE)
            SYM_IgnoredDefine();
        else if (t == '[' && braceLvl == 0)
            SYM_SkipGroup('[', ']');
        else if (t == '{')
            // At every depth: a braced typedef inside a function body must
            // not leave its '}' to be counted without its '{'.
            SYM_SkipGroup('{', '}');
        else if (t == '\n')
            PP_Line();
        else if (t == ';')
            return t;
    }
}

int SYM_Struct()
{
    if (dbgFlg)
        fprintf(msgFp, TXT_STRUCT_TRACE, ENC_Out(curFile), lineNo);
    int t = TOK_Get();
    if (t < 0)
        return 0;
    int c = t;
    if (t == TOK_NAME) {
        if (NAME_Peek(tokBuf))
            return ' ';
        NAME_Learn(tokBuf);
        c = SRC_NeedUnlessLenient();   // the very next character: "s{" differs from "s {"
        // Only what is read on from here differs from a known tag's path.
        if ((c == '{' && braceLvl == 0) || c == '\n' || c == TOK_DEFINE || c < 0)
            NAME_NoteUnknown(tokBuf);
    }
    for (;;) {
        if (c == TOK_DEFINE) {
            SYM_IgnoredDefine();
            c = SRC_NeedUnlessLenient();
        } else if (c == '\n') {
            PP_Line();
            c = SRC_NeedUnlessLenient();
        } else if (c == '{' && braceLvl == 0) {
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
    strcpy(cand, tokBuf);
    if (cand[0] && !NAME_Known(cand)) {
        symKind = 4;
        REG_LineFrom(cand, false);
        symLine = lineNo;
        SYM_SkipDefineLine();
        strcpy(tokBuf, cand);
        if (dbgFlg && passFlg == 0)
            fprintf(msgFp, TXT_DEFINE_TRACE, ENC_Out(curFile), lineNo, ENC_Out(cand));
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
static void SYM_Function()
{
    symKind = 1;
    if (braceLvl != 0)
        return;
    SYM_SkipGroup('(', ')');
    int c = SRC_NonBlankUnlessLenient();   // a file may end with a macro call
    SRC_UnGet(c);
    if (c == ',' || c == ';' || c == '(' || c == '=')
        symKind = 2;
}

static void SYM_Trace(int cur)
{
    if (!dbgFlg || !progFlg)
        return;
    if (cur < 0)
        fprintf(msgFp, TXT_EOF_TRACE, ENC_Out(curFile), lineNo);
    else
        fprintf(msgFp, TXT_SYMGET_TRACE, ENC_Out(curFile), symLine, ENC_Out(tokBuf),
                static_cast<int>(strlen(tokBuf)), braceLvl);
}

static void SYM_Brace(int c)
{
    bool trace = dbgFlg && passFlg == 0;
    if (c == '{') {
        braceLvl++;
        if (trace)
            fprintf(msgFp, TXT_OPEN_BRACE_TRACE, ENC_Out(curFile), lineNo, braceLvl);
        return;
    }
    if (trace)
        fprintf(msgFp, TXT_CLOSE_BRACE_TRACE, ENC_Out(curFile), lineNo, braceLvl);
    braceLvl--;
    if (braceLvl == 0)
        REG_RegionEnd(lineNo + 1);
}

// The first character after a name.  With --lenient a file may end
// there at top level (a last bare macro call such as MACHINE_END).
static int SYM_LookAhead()
{
    return braceLvl == 0 ? SRC_NonBlankUnlessLenient() : SRC_NonBlank();
}

// Reads on to the next name worth reporting.  Returns 1 with the name in
// tokBuf (possibly empty), or 0 at the end of the file.
int SYM_Get()
{
    char cand[TOK_MAX + 2];   // the lookahead may run PP_Line over tokBuf
    int cur = 0;
    for (;;) {
        int prev = cur;
        cur = TOK_Get();
        if (cur < 0)
            break;
        symKind = 0;
        if (cur == TOK_DEFINE) {
            cur = SYM_Define(cand);
            break;
        }
        if (tokBuf[0]) {
            if (passFlg == 0) {
                if (strcmp(tokBuf, "typedef") == 0) {
                    cur = SYM_Typedef();
                    continue;
                }
                if (strcmp(tokBuf, "struct") == 0 || strcmp(tokBuf, "union") == 0
                    || strcmp(tokBuf, "enum") == 0) {
                    cur = SYM_Struct();
                    if (cur == 0)
                        break;
                    continue;
                }
            }
            if (SYM_KnownInBody(tokBuf))
                continue;
            REG_LineFrom(tokBuf, SYM_InBody());
            symLine = lineNo;
            strcpy(cand, tokBuf);
            cur = SYM_LookAhead();
            bool function = cur == '(';
            if (!function && prev == '(' && cur == ')') {
                // (name)(...) and (*name)(...) are functions too.
                cur = SYM_LookAhead();
                function = cur == '(';
            }
            if (function) {
                SYM_Function();
                strcpy(tokBuf, cand);
                cur = TOK_NAME;
                break;
            }
            SRC_UnGet(cur);
            symKind = 3;
            cur = TOK_NAME;
            if (varFlg) {
                strcpy(tokBuf, cand);
                break;
            }
            continue;
        }
        if (cur == '[' && braceLvl == 0)
            SYM_SkipGroup('[', ']');
        else if (cur == '\n')
            PP_Line();
        else if (cur == '{' || cur == '}')
            SYM_Brace(cur);
    }
    SYM_Trace(cur);
    if (cur >= 0)
        return 1;
    if (braceLvl != 0)
        SRC_EofError();
    tokBuf[0] = 0;
    return 0;
}
