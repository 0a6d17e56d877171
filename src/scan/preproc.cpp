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

int PP_LineLiteral(int quote)
{
    int c;
    if (quote == '\'') {
        TOK_SkipCharConst();
        return ' ';
    }
    // A string runs to its closing quote, or to the end of its line.
    while ((c = SRC_GetLit()) != '"') {
        if (c == '\n') {
            SRC_UnGet(c);
            break;
        }
    }
    return ' ';
}

// To the '\n' that ends the line.  With --lenient an end of file ends the
// line as well; it is pushed back for the next reader.
static void PP_SkipLine()
{
    int c;
    while ((c = scan.lenient ? PP_LineChar() : SRC_Need()) != '\n') {
        if (c < 0) {
            SRC_UnGet(c);
            return;
        }
    }
}

int SRC_Reset()
{
    SRC_SetStops();
    TOK_InitClasses();
    scan.lineNo = 1;
    scan.regionLine = 1;
    scan.Mif_p = 0;
    scan.asmFlag = 0;   // a scan that ended inside #asm left it set
    scan.pushCnt = 0;
    scan.inGroup = false;
    scan.inInit = false;
    scan.topParens = 0;
    return PP_Line();
}

static bool PP_Tracing() { return scan.settings->dbgFlg && scan.passFlg == 0; }

// The lines of an #asm block are read raw, no C is seen in them; only
// their line starts are still looked at, from the second line on.
static void PP_AsmBlock()
{
    PP_SkipLine();
    if (PP_Tracing())
        fprintf(scan.msgFp, TXT_ASM_TRACE, ENC_Out(scan.curFile), scan.lineNo);
    if (scan.asmFlag)
        SRC_Error(TXT_DETAIL_ASM);
    scan.asmFlag = 1;
    do
        while (SRC_NeedRaw() != '\n')
            ;
    while (PP_Line() != PP_ENDASM);
    scan.asmFlag = 0;
    SRC_UnGet('\n');
}

// With --lenient an #elif closes a branch like #else, and one with no #if
// open ends the file as an #else would; the default rules, which pass
// over every #elif, then read the file.
static void PP_Act(int n)
{
    if (n > 0 || (n == DIR_ELIF && scan.lenient))
        PP_Nest(n);
}

// The rest of an #if line, to its '\n': whether it is "0" alone.
static bool PP_RestIsZero()
{
    int c, len = 0;
    bool zero = false;
    while ((c = SRC_NeedUnlessLenient()) != '\n') {
        if (c < 0) {
            SRC_UnGet(c);
            return false;
        }
        if (c != ' ' && c != '\t')
            zero = len++ == 0 && c == '0';
    }
    return zero && len == 1;
}

// The name of a directive in the text of an #if 0 group, read raw.
static int PP_DeadDirective()
{
    int c;
    do
        c = SRC_GetRaw();
    while (c == ' ' || c == '\t');
    char name[8];
    int len = 0;
    while (c >= 'a' && c <= 'z') {
        if (len < 7)
            name[len++] = static_cast<char>(c);
        c = SRC_GetRaw();
    }
    SRC_UnGet(c);
    name[len] = 0;
    return PP_Directive(name);
}

// To the end of a line of dead text, raw; a backslash joins the next line.
// False at the end of the file.
static bool PP_DeadLineEnd()
{
    for (;;) {
        int c = SRC_GetRaw();
        if (c == '\n')
            return true;
        if (c < 0) {
            SRC_UnGet(c);
            return false;
        }
        if (c == '\\' && SRC_GetRaw() < 0) {
            SRC_UnGet(-1);
            return false;
        }
    }
}

// With --lenient the text of an #if 0 group is stepped over as a comment
// would be: no names, no braces, no literals.  The #else, #elif or #endif
// that ends it is then taken as any other; the line that holds it is left
// to be read on.
static void PP_SkipDeadText()
{
    for (int depth = 0;;) {
        int c;
        do
            c = SRC_GetRaw();
        while (c == ' ' || c == '\t');
        if (c < 0) {
            SRC_UnGet(c);
            return;
        }
        if (c == '#') {
            int n = PP_DeadDirective();
            if (n >= DIR_IF) {
                depth++;
            } else if (n == DIR_ENDIF && depth > 0) {
                depth--;
            } else if (n >= 0 && depth == 0) {
                PP_Act(n);
                PP_SkipLine();
                return;
            }
        }
        if (c != '\n' && !PP_DeadLineEnd())
            return;
    }
}

// The rest of an #if line with --lenient, and the text of an #if 0 group.
[[gnu::noinline]] static void PP_LenientIf()
{
    if (PP_RestIsZero())
        PP_SkipDeadText();
}

int PP_Line()
{
    int c;
    do
        c = SRC_GetRaw();
    while (c == ' ' || c == '\t');
    if (c != '#') {
        SRC_UnGet(c);
        return 0;
    }
    int t = TOK_Get();
    if (t != TOK_NAME) {
        if (t != '\n')
            PP_SkipLine();
        SRC_UnGet('\n');
        return 0;
    }
    if (strcmp(scan.tokBuf, "asm") == 0) {
        PP_AsmBlock();
        return 0;
    }
    if (strcmp(scan.tokBuf, "endasm") == 0) {
        PP_SkipLine();
        if (PP_Tracing())
            fprintf(scan.msgFp, TXT_ENDASM_TRACE, ENC_Out(scan.curFile), scan.lineNo);
        SRC_UnGet('\n');
        return PP_ENDASM;
    }
    if (strcmp(scan.tokBuf, "define") == 0) {
        // The rest of the line, from the macro name on, is left for the
        // declaration recognizer.
        scan.tokBuf[0] = 0;
        scan.tokLen = 0;
        SRC_UnGet(TOK_DEFINE);
        return 0;
    }
    int n = PP_Directive(scan.tokBuf);
    PP_Act(n);
    if (n == DIR_IF && scan.lenient)
        PP_LenientIf();
    else
        PP_SkipLine();
    SRC_UnGet('\n');
    return 0;
}

// With the BRANCHES rules each branch of a conditional starts at the
// depths of its opening directive, and the conditional ends at the depths
// of its first branch: a function header written once per branch then
// opens one brace, or one parenthesis, only.
static void PP_BranchDepths(int n, IfEntry &e)
{
    if (n == DIR_ENDIF) {
        if (e.firstEnd != NO_DEPTH)
            scan.braceLvl = e.firstEnd;
        if (e.groupFirstEnd != NO_DEPTH && scan.inGroup)
            scan.groupDepth = e.groupFirstEnd;
        return;
    }
    if (e.firstEnd == NO_DEPTH) {
        e.firstEnd = scan.braceLvl;
        if (scan.inGroup)
            e.groupFirstEnd = scan.groupDepth;
    }
    scan.braceLvl = e.groupBrace;
    if (scan.inGroup)
        scan.groupDepth = e.groupAt;
}

void PP_Nest(int n)
{
    if (PP_Tracing())
        fprintf(scan.msgFp, TXT_NEST_TRACE, ENC_Out(scan.curFile), scan.lineNo, dirTbl[n], scan.braceLvl, scan.Mif_p);
    int groupBrace = scan.braceLvl, firstEnd = NO_DEPTH;
    int groupAt = scan.inGroup ? scan.groupDepth : 0, groupFirstEnd = NO_DEPTH;
    if (n == DIR_ELIF || n == DIR_ELSE || n == DIR_ENDIF) {
        if (scan.Mif_p == 0)
            SRC_Error(TXT_DETAIL_MACRO);
        IfEntry &e = scan.ifStack[scan.Mif_p - 1];
        if (e.brace != scan.braceLvl && scan.settings->progFlg && scan.passFlg == 0)
            scan.events->BraceMismatch(e.line, scan.lineNo, e.dir, n);
        if (scan.branches) {
            PP_BranchDepths(n, e);
            groupBrace = e.groupBrace;
            firstEnd = e.firstEnd;
            groupAt = e.groupAt;
            groupFirstEnd = e.groupFirstEnd;
        }
        scan.Mif_p--;
    }
    if (n == DIR_ENDIF)
        return;
    if (++scan.Mif_p == IF_MAX) {
        FATAL_ThrowOfFile(TXT_IF_TOO_DEEP, ENC_Out(scan.curFile), scan.lineNo);
    }
    scan.ifStack[scan.Mif_p - 1] = {n, scan.braceLvl, scan.lineNo, groupBrace, firstEnd, groupAt, groupFirstEnd};
}

static int SRC_NextNonBlank(bool mayEnd)
{
    for (;;) {
        int c = mayEnd ? SRC_NeedUnlessLenient() : SRC_Need();
        if (c == '\n')
            PP_Line();
        else if (c != ' ' && c != '\t')
            return c;
    }
}

int SRC_NonBlank() { return SRC_NextNonBlank(false); }

int SRC_NonBlankUnlessLenient() { return SRC_NextNonBlank(true); }
