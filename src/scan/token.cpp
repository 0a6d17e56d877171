#include "scan/token.h"

#include "base/texts.h"
#include "scan/source.h"


// Only ASCII letters count: bytes from 0x80 belong to no class.
static bool TOK_IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static bool TOK_IsDigit(int c) { return c >= '0' && c <= '9'; }
static bool TOK_IsNameStart(int c) { return TOK_IsLetter(c) || c == '_'; }
static bool TOK_IsNameChar(int c) { return TOK_IsNameStart(c) || TOK_IsDigit(c); }

static unsigned char nameChar[256];

void TOK_InitClasses()
{
    if (nameChar['a'])
        return;
    for (int c = 0; c < 256; c++)
        nameChar[c] = TOK_IsNameChar(c);
}

// Name characters still in the buffer are taken at once.
static int TOK_NameDirect(int n)
{
    if (scan.pushCnt != 0)
        return n;
    unsigned char *p = scan.inFp->p, *e = scan.inFp->end;
    while (p < e && nameChar[*p]) {
        if (n < TOK_MAX)
            scan.tokBuf[n++] = static_cast<char>(*p);
        p++;
    }
    scan.inFp->p = p;
    return n;
}

static int TOK_Name(int c)
{
    int n = 0;
    scan.tokBuf[n++] = static_cast<char>(c);
    for (;;) {
        n = TOK_NameDirect(n);
        c = SRC_NeedUnlessLenient();
        if (!TOK_IsNameChar(c))
            break;
        if (n < TOK_MAX)
            scan.tokBuf[n++] = static_cast<char>(c);
    }
    scan.tokBuf[n] = 0;
    scan.tokLen = n;
    SRC_UnGet(c);
    return TOK_NAME;
}

// A number runs on over letters, digits and '_'; a '.' or a sign ends it.
static int TOK_Number()
{
    int c;
    do {
        if (scan.pushCnt == 0) {
            unsigned char *p = scan.inFp->p, *e = scan.inFp->end;
            while (p < e && nameChar[*p])
                p++;
            scan.inFp->p = p;
        }
        c = SRC_NeedUnlessLenient();
    } while (TOK_IsNameChar(c));
    SRC_UnGet(c);
    return TOK_CONST;
}

// With --lenient a constant of several characters ('abcd', 'a\'') runs
// to its closing quote, escapes read as in any literal, or to the end of
// its line when it has none there (an apostrophe in a comment-like text).
// A quote, a line end and a quote are a constant of that one character,
// as by default.
void TOK_SkipCharConst()
{
    int c = SRC_GetLit();
    if (c == '\n') {
        int d = SRC_GetRaw();
        if (d == '\'')
            return;
        SRC_UnGet(d);
    }
    while (c != '\'' && c != '\n')
        c = SRC_GetLit();
    if (c == '\n')
        SRC_UnGet(c);
}

static int TOK_CharConst()
{
    if (scan.lenient) {
        TOK_SkipCharConst();
        return TOK_CONST;
    }
    SRC_GetLit();
    if (SRC_Need() != '\'')
        SRC_Error(TXT_DETAIL_CONST);
    return TOK_CONST;
}

int TOK_Get()
{
    scan.tokBuf[0] = 0;
    scan.tokLen = 0;
    int c;
    do {
        if (scan.pushCnt == 0) {
            unsigned char *p = scan.inFp->p, *e = scan.inFp->end;
            while (p < e && (*p == ' ' || *p == '\t'))
                p++;
            scan.inFp->p = p;
        }
        c = SRC_Get();
    } while (c == ' ' || c == '\t');
    if (c <= 0 || c > 255)
        return c;
    if (TOK_IsNameStart(c))
        return TOK_Name(c);
    if (TOK_IsDigit(c))
        return TOK_Number();
    if (c == '"') {
        do
            SRC_SkipPlain(srcStop[scan.inUtf8][STOP_STRING]);
        while (SRC_GetLit() != '"');
        return TOK_CONST;
    }
    if (c == '\'')
        return TOK_CharConst();
    return c;
}
