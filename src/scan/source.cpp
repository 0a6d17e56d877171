#include "scan/source.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/encoding.h"
#include "base/fatal.h"
#include "base/texts.h"



ScanOptions SCAN_Options(const Settings &settings)
{
    ScanOptions o;
    o.trace = settings.dbgFlg;
    o.progress = settings.progFlg;
    o.local = settings.localFlg;
    o.reportVars = settings.varFlg;
    o.lenient = settings.lenientFlg;
    o.real = settings.realFlg;
    o.encoding = settings.inUtf8;
    return o;
}

void SRC_Insert(Source &src, std::string text)
{
    // An end of file pushed back stays in front: nothing follows it.
    while (src.pushCnt > 0) {
        int c = src.pushStack[src.pushCnt - 1];
        if (c < 0 || c > 255)
            break;
        src.pushCnt--;
        text.push_back(static_cast<char>(c));
    }
    IN_Insert(src.inFp, text);
}

// The scanner keeps at most a few values pending; a full stack would mean
// a fault in the scanner itself, so the run ends rather than lose input.
void SRC_PushOverflow(int) { FATAL_Throw(1, Fatal::STDOUT, "%s", TXT_PUSH_OVERFLOW); }

void SRC_Error(Source &src, const char *detail)
{
    FATAL_ThrowOfFile(TXT_SRC_ERROR, ENC_Out(src.curFile), src.lineNo, detail);
}

void SRC_EofError(Source &src) { FATAL_ThrowOfFile(TXT_SRC_EOF, ENC_Out(src.curFile), src.lineNo); }

static bool SRC_IsOctal(int c) { return c >= '0' && c <= '7'; }

static bool SRC_IsHex(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The escapes that stand for one character: newline, backslash, ?, quotes,
// the letter escapes, and a NUL byte.
static bool SRC_IsSimpleEscape(int d)
{
    return d == 0 || strchr("\n\\?'\"ntvbrfa", d) != nullptr;
}

static int SRC_Escape(Source &src)
{
    int d = SRC_NeedRaw(src);
    if (SRC_IsOctal(d)) {
        // The first digit and up to three more: four in all.
        for (int i = 0; i < 3; i++) {
            int e = SRC_NeedRaw(src);
            if (!SRC_IsOctal(e)) {
                SRC_UnGet(src, e);
                break;
            }
        }
        return ' ';
    }
    if (d == 'x' || d == 'X') {
        int e;
        do
            e = SRC_NeedRaw(src);
        while (SRC_IsHex(e));
        SRC_UnGet(src, e);
        return ' ';
    }
    if (SRC_IsSimpleEscape(d))
        return ' ';
    return d;
}

// The bytes a UTF-8 sequence may take after its lead byte; the second
// byte's range is narrower after E0, ED, F0 and F4.
static bool SRC_Utf8Cont(int lead, int i, int b)
{
    if (i == 1) {
        if (lead == 0xE0)
            return b >= 0xA0 && b <= 0xBF;
        if (lead == 0xED)
            return b >= 0x80 && b <= 0x9F;
        if (lead == 0xF0)
            return b >= 0x90 && b <= 0xBF;
        if (lead == 0xF4)
            return b >= 0x80 && b <= 0x8F;
    }
    return b >= 0x80 && b <= 0xBF;
}

// With UTF-8 input a whole sequence is one character, like a Shift_JIS
// pair; a lead byte that starts no valid sequence is a byte of its own.
static int SRC_Utf8(Source &src, int c)
{
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    int got[3];
    int n = 0;
    while (n < len - 1) {
        got[n] = SRC_NeedRaw(src);
        if (!SRC_Utf8Cont(c, n + 1, got[n])) {
            n++;
            while (n > 0)
                SRC_UnGet(src, got[--n]);
            return c;
        }
        n++;
    }
    return ' ';
}

int SRC_GetLit(Source &src)
{
    int c = SRC_NeedRaw(src);
    if (c == '\\')
        return SRC_Escape(src);
    if (src.inUtf8) {
        if (c >= 0xC2 && c <= 0xF4)
            return SRC_Utf8(src, c);
        return c;
    }
    if (ENC_IsSjisLead(c)) {
        SRC_NeedRaw(src);   // the second byte is never looked at
        return ' ';
    }
    return c;
}

unsigned char srcStop[2][STOP_KINDS][256];

// The stop tables of both input encodings, made once: the first file of a
// run makes them, before any worker reads.
void SRC_SetStops()
{
    static bool made;
    if (made)
        return;
    made = true;
    for (int utf8 = 0; utf8 < 2; utf8++)
        for (int c = 0; c < 256; c++) {
            bool lead = utf8 ? c >= 0xC2 && c <= 0xF4 : ENC_IsSjisLead(c);
            unsigned char always = lead || c == '\\' || c == 0;
            srcStop[utf8][STOP_COMMENT][c] = always || c == '*';
            srcStop[utf8][STOP_LINE][c] = always || c == '\n';
            srcStop[utf8][STOP_STRING][c] = always || c == '"';
        }
}

static void SRC_SkipBlockComment(Source &src)
{
    for (;;) {
        do
            SRC_SkipPlain(src, srcStop[src.inUtf8][STOP_COMMENT]);
        while (SRC_GetLit(src) != '*');
        int e = SRC_NeedRaw(src);
        if (e == '/')
            return;
        SRC_UnGet(src, e);
    }
}

// Whether the file ends here, with --lenient; the end, when it does, is
// pushed back for the next reader.
static bool SRC_EndsLenient(Source &src)
{
    if (!src.lenient)
        return false;
    int c = SRC_GetRaw(src);
    SRC_UnGet(src, c);
    return c < 0;
}

// A line comment gives the '\n' that ends it.  With --lenient a last line
// may end with the file instead, as a last "#endif // NAME" often does:
// the end is looked for before each character that is read on its own.
static void SRC_SkipLineComment(Source &src)
{
    for (;;) {
        if (SRC_EndsLenient(src))
            return;
        SRC_SkipPlain(src, srcStop[src.inUtf8][STOP_LINE]);
        if (SRC_EndsLenient(src))
            return;
        if (SRC_GetLit(src) == '\n')
            return;
    }
}

int SRC_GetSpecial(Source &src, int c)
{
    for (;;) {
        switch (c) {
        case '\\': {
            int d = SRC_NeedRaw(src);
            if (d == '\n')
                return ' ';
            SRC_UnGet(src, d);
            return c;
        }
        case '*':
            src.stars++;   // counted, for the C reading rules to tell (*f)( from (f)(
            return ' ';     // the layers above never see a '*'
        case '/': {
            int d = SRC_NeedRaw(src);
            if (d == '*') {
                SRC_SkipBlockComment(src);
                break;   // a comment leaves nothing behind
            }
            if (d == '/') {
                SRC_SkipLineComment(src);
                return '\n';
            }
            SRC_UnGet(src, d);
            return c;
        }
        default:
            return c;
        }
        c = SRC_GetRaw(src);
    }
}
