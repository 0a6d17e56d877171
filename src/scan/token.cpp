#include "scan/token.h"

#include <cstring>

#include "base/texts.h"
#include "scan/source.h"


// Only ASCII letters count: bytes from 0x80 belong to no class.
static bool TOK_IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static bool TOK_IsDigit(int c) { return c >= '0' && c <= '9'; }
static bool TOK_IsNameStart(int c) { return TOK_IsLetter(c) || c == '_'; }
static bool TOK_IsNameChar(int c) { return TOK_IsNameStart(c) || TOK_IsDigit(c); }

static unsigned char nameChar[256];
unsigned char tokClass[256];

// A byte TOK_Get hands on as it reads it, and nothing with it.
static bool TOK_IsAlone(int c)
{
    return c != 0 && !TOK_IsNameChar(c) && !strchr(" \t\n\"'\\*/", c);
}

void TOK_InitClasses()
{
    if (nameChar['a'])
        return;
    for (int c = 0; c < 256; c++) {
        nameChar[c] = TOK_IsNameChar(c);
        tokClass[c] = c == '\n' ? TOKC_NEWLINE : TOK_IsAlone(c) ? TOKC_ALONE : TOKC_OTHER;
    }
}

// Name characters still in the buffer are taken at once: found first,
// then copied, as far as TOK_MAX.  The NUL at the buffer's end stops the
// search.
static int TOK_NameDirect(Source &src, int n)
{
    if (src.pushCnt != 0)
        return n;
    unsigned char *p = src.inFp->p, *q = p;
    while (nameChar[*q])
        q++;
    size_t len = static_cast<size_t>(q - p), room = static_cast<size_t>(TOK_MAX - n);
    size_t take = len < room ? len : room;
    memcpy(src.tokBuf + n, p, take);
    src.inFp->p = q;
    return n + static_cast<int>(take);
}

// Whether the name or number being read ends before the next byte, which
// then stays to be read: a byte that SRC_Get hands out as it is and no
// name character.  Taking it and pushing it back would leave the next
// token to the slow path.
static bool TOK_EndsHere(const Source &src)
{
    if (src.pushCnt != 0 || src.inFp->p >= src.inFp->end)
        return false;
    unsigned char c = *src.inFp->p;
    return !nameChar[c] && c != '\\' && c != '*' && c != '/';
}

static int TOK_Name(Source &src, int c)
{
    int n = 0;
    src.tokBuf[n++] = static_cast<char>(c);
    for (;;) {
        n = TOK_NameDirect(src, n);
        if (TOK_EndsHere(src)) {
            src.tokBuf[n] = 0;
            src.tokLen = n;
            return TOK_NAME;
        }
        c = SRC_NeedUnlessLenient(src);
        if (!TOK_IsNameChar(c))
            break;
        if (n < TOK_MAX)
            src.tokBuf[n++] = static_cast<char>(c);
    }
    src.tokBuf[n] = 0;
    src.tokLen = n;
    SRC_UnGet(src, c);
    return TOK_NAME;
}

// A number runs on over letters, digits and '_'; a '.' or a sign ends it.
static int TOK_Number(Source &src)
{
    int c;
    do {
        if (src.pushCnt == 0) {
            unsigned char *p = src.inFp->p;
            while (nameChar[*p])   // to the end's NUL at most
                p++;
            src.inFp->p = p;
        }
        if (TOK_EndsHere(src))
            return TOK_CONST;
        c = SRC_NeedUnlessLenient(src);
    } while (TOK_IsNameChar(c));
    SRC_UnGet(src, c);
    return TOK_CONST;
}

// With --lenient a constant of several characters ('abcd', 'a\'') runs
// to its closing quote, escapes read as in any literal, or to the end of
// its line when it has none there (an apostrophe in a comment-like text).
// A quote, a line end and a quote are a constant of that one character,
// as by default.
void TOK_SkipCharConst(Source &src)
{
    int c = SRC_GetLit(src);
    if (c == '\n') {
        int d = SRC_GetRaw(src);
        if (d == '\'')
            return;
        SRC_UnGet(src, d);
    }
    while (c != '\'' && c != '\n')
        c = SRC_GetLit(src);
    if (c == '\n')
        SRC_UnGet(src, c);
}

static int TOK_CharConst(Source &src)
{
    if (src.lenient) {
        TOK_SkipCharConst(src);
        return TOK_CONST;
    }
    SRC_GetLit(src);
    if (SRC_Need(src) != '\'')
        SRC_Error(src, TXT_DETAIL_CONST);
    return TOK_CONST;
}

int TOK_GetSlow(Source &src)
{
    src.tokBuf[0] = 0;
    src.tokLen = 0;
    int c;
    do {
        if (src.pushCnt == 0) {
            unsigned char *p = src.inFp->p;
            while (*p == ' ' || *p == '\t')   // to the end's NUL at most
                p++;
            src.inFp->p = p;
        }
        c = SRC_Get(src);
    } while (c == ' ' || c == '\t');
    if (c <= 0 || c > 255)
        return c;
    if (TOK_IsNameStart(c))
        return TOK_Name(src, c);
    if (TOK_IsDigit(c))
        return TOK_Number(src);
    if (c == '"') {
        do
            SRC_SkipPlain(src, srcStop[src.inUtf8][STOP_STRING]);
        while (SRC_GetLit(src) != '"');
        return TOK_CONST;
    }
    if (c == '\'')
        return TOK_CharConst(src);
    return c;
}
