#include "scan/preproc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/encoding.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "base/texts.h"
#include "scan/source.h"
#include "scan/token.h"

// The conditional directives in byte order; a directive's number is its
// index.  "elif" (0) is acted on by the --lenient rules only.
const char *const dirTbl[6] = {"elif", "else", "endif", "if", "ifdef", "ifndef"};

// The index in dirTbl of a directive of the #if family, or -1.
static int PP_Directive(const char *name)
{
    for (int i = 0; i < 6; i++)
        if (strcmp(dirTbl[i], name) == 0)
            return i;
    return -1;
}

enum { DIR_ELIF = 0, DIR_ELSE = 1, DIR_ENDIF = 2, DIR_IF = 3 };

int PP_LineLiteral(Source &src, int quote)
{
    int c;
    if (quote == '\'') {
        TOK_SkipCharConst(src);
        return ' ';
    }
    // A string runs to its closing quote, or to the end of its line.
    while ((c = SRC_GetLit(src)) != '"') {
        if (c == '\n') {
            SRC_UnGet(src, c);
            break;
        }
    }
    return ' ';
}

// To the '\n' that ends the line.  With --lenient an end of file ends the
// line as well; it is pushed back for the next reader.
static void PP_SkipLine(Source &src)
{
    int c;
    while ((c = src.lenient ? PP_LineChar(src) : SRC_Need(src)) != '\n') {
        if (c < 0) {
            SRC_UnGet(src, c);
            return;
        }
    }
}

int SRC_Reset(Source &src)
{
    SRC_SetStops();
    TOK_InitClasses();
    src.lineNo = 1;
    src.Mif_p = 0;
    src.asmFlag = 0;   // a scan that ended inside #asm left it set
    src.pushCnt = 0;
    src.inGroup = false;
    src.inInit = false;
    src.topParens = 0;
    return PP_Line(src);
}

static bool PP_Tracing(Source &src) { return src.opts.trace && src.passFlg == 0; }

// The lines of an #asm block are read raw, no C is seen in them; only
// their line starts are still looked at, from the second line on.
static void PP_AsmBlock(Source &src)
{
    PP_SkipLine(src);
    if (PP_Tracing(src))
        fprintf(src.msgFp, TXT_ASM_TRACE, ENC_Out(src.curFile), src.lineNo);
    if (src.asmFlag)
        SRC_Error(src, TXT_DETAIL_ASM);
    src.asmFlag = 1;
    do
        while (SRC_NeedRaw(src) != '\n')
            ;
    while (PP_Line(src) != PP_ENDASM);
    src.asmFlag = 0;
    SRC_UnGet(src, '\n');
}

// With --lenient an #elif closes a branch like #else, and one with no #if
// open ends the file as an #else would; the default rules, which pass
// over every #elif, then read the file.
static void PP_Act(Source &src, int n)
{
    if (n > 0 || (n == DIR_ELIF && src.lenient))
        PP_Nest(src, n);
}

// The rest of an #if line, to its '\n': whether it is "0" alone.
static bool PP_RestIsZero(Source &src)
{
    int c, len = 0;
    bool zero = false;
    while ((c = SRC_NeedUnlessLenient(src)) != '\n') {
        if (c < 0) {
            SRC_UnGet(src, c);
            return false;
        }
        if (c != ' ' && c != '\t')
            zero = len++ == 0 && c == '0';
    }
    return zero && len == 1;
}

// The name of a directive in the text of an #if 0 group, read raw.
static int PP_DeadDirective(Source &src)
{
    int c;
    do
        c = SRC_GetRaw(src);
    while (c == ' ' || c == '\t');
    char name[8];
    int len = 0;
    while (c >= 'a' && c <= 'z') {
        if (len < 7)
            name[len++] = static_cast<char>(c);
        c = SRC_GetRaw(src);
    }
    SRC_UnGet(src, c);
    name[len] = 0;
    return PP_Directive(name);
}

// To the end of a line of dead text, raw; a backslash joins the next line.
// False at the end of the file.
static bool PP_DeadLineEnd(Source &src)
{
    for (;;) {
        int c = SRC_GetRaw(src);
        if (c == '\n')
            return true;
        if (c < 0) {
            SRC_UnGet(src, c);
            return false;
        }
        if (c == '\\' && SRC_GetRaw(src) < 0) {
            SRC_UnGet(src, -1);
            return false;
        }
    }
}

// With --lenient the text of an #if 0 group is stepped over as a comment
// would be: no names, no braces, no literals.  The #else, #elif or #endif
// that ends it is then taken as any other; the line that holds it is left
// to be read on.
static void PP_SkipDeadText(Source &src)
{
    for (int depth = 0;;) {
        int c;
        do
            c = SRC_GetRaw(src);
        while (c == ' ' || c == '\t');
        if (c < 0) {
            SRC_UnGet(src, c);
            return;
        }
        if (c == '#') {
            int n = PP_DeadDirective(src);
            if (n >= DIR_IF) {
                depth++;
            } else if (n == DIR_ENDIF && depth > 0) {
                depth--;
            } else if (n >= 0 && depth == 0) {
                PP_Act(src, n);
                PP_SkipLine(src);
                return;
            }
        }
        if (c != '\n' && !PP_DeadLineEnd(src))
            return;
    }
}

// The rest of an #if line with --lenient, and the text of an #if 0 group.
[[gnu::noinline]] static void PP_LenientIf(Source &src)
{
    if (PP_RestIsZero(src))
        PP_SkipDeadText(src);
}

int PP_Line(Source &src)
{
    int c;
    do
        c = SRC_GetRaw(src);
    while (c == ' ' || c == '\t');
    if (c != '#') {
        SRC_UnGet(src, c);
        return 0;
    }
    int t = TOK_Get(src);
    if (t != TOK_NAME) {
        if (t != '\n')
            PP_SkipLine(src);
        SRC_UnGet(src, '\n');
        return 0;
    }
    if (TOK_Is(src.tokBuf, "asm")) {
        PP_AsmBlock(src);
        return 0;
    }
    if (TOK_Is(src.tokBuf, "endasm")) {
        PP_SkipLine(src);
        if (PP_Tracing(src))
            fprintf(src.msgFp, TXT_ENDASM_TRACE, ENC_Out(src.curFile), src.lineNo);
        SRC_UnGet(src, '\n');
        return PP_ENDASM;
    }
    if (TOK_Is(src.tokBuf, "define")) {
        // The rest of the line, from the macro name on, is left for the
        // declaration recognizer.
        src.tokBuf[0] = 0;
        src.tokLen = 0;
        SRC_UnGet(src, TOK_DEFINE);
        return 0;
    }
    int n = PP_Directive(src.tokBuf);
    PP_Act(src, n);
    if (n == DIR_IF && src.lenient)
        PP_LenientIf(src);
    else
        PP_SkipLine(src);
    SRC_UnGet(src, '\n');
    return 0;
}

// With the BRANCHES rules each branch of a conditional starts at the
// depths of its opening directive, and the conditional ends at the depths
// of its first branch: a function header written once per branch then
// opens one brace, or one parenthesis, only.
static void PP_BranchDepths(Source &src, int n, IfEntry &e)
{
    if (n == DIR_ENDIF) {
        if (e.firstEnd != NO_DEPTH)
            src.braceLvl = e.firstEnd;
        if (e.groupFirstEnd != NO_DEPTH && src.inGroup)
            src.groupDepth = e.groupFirstEnd;
        return;
    }
    if (e.firstEnd == NO_DEPTH) {
        e.firstEnd = src.braceLvl;
        if (src.inGroup)
            e.groupFirstEnd = src.groupDepth;
    }
    src.braceLvl = e.groupBrace;
    if (src.inGroup)
        src.groupDepth = e.groupAt;
}

void PP_Nest(Source &src, int n)
{
    if (PP_Tracing(src))
        fprintf(src.msgFp, TXT_NEST_TRACE, ENC_Out(src.curFile), src.lineNo, dirTbl[n], src.braceLvl, src.Mif_p);
    int groupBrace = src.braceLvl, firstEnd = NO_DEPTH;
    int groupAt = src.inGroup ? src.groupDepth : 0, groupFirstEnd = NO_DEPTH;
    if (n == DIR_ELIF || n == DIR_ELSE || n == DIR_ENDIF) {
        if (src.Mif_p == 0)
            SRC_Error(src, TXT_DETAIL_MACRO);
        IfEntry &e = src.ifStack[src.Mif_p - 1];
        if (e.brace != src.braceLvl && src.opts.progress && src.passFlg == 0)
            src.events->BraceMismatch(e.line, src.lineNo, e.dir, n);
        if (src.branches) {
            PP_BranchDepths(src, n, e);
            groupBrace = e.groupBrace;
            firstEnd = e.firstEnd;
            groupAt = e.groupAt;
            groupFirstEnd = e.groupFirstEnd;
        }
        src.Mif_p--;
    }
    if (n == DIR_ENDIF)
        return;
    if (++src.Mif_p == IF_MAX) {
        FATAL_ThrowOfFile(TXT_IF_TOO_DEEP, ENC_Out(src.curFile), src.lineNo);
    }
    src.ifStack[src.Mif_p - 1] = {n, src.braceLvl, src.lineNo, groupBrace, firstEnd, groupAt, groupFirstEnd};
}

static int SRC_NextNonBlank(Source &src, bool mayEnd)
{
    for (;;) {
        int c = mayEnd ? SRC_NeedUnlessLenient(src) : SRC_Need(src);
        if (c == '\n')
            PP_Line(src);
        else if (c != ' ' && c != '\t')
            return c;
    }
}

int SRC_NonBlank(Source &src) { return SRC_NextNonBlank(src, false); }

int SRC_NonBlankUnlessLenient(Source &src) { return SRC_NextNonBlank(src, true); }
