#include "scan/source.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/driver.h"
#include "driver/texts.h"

InStream *inFp;
int lineNo;
int pushStack[PUSH_MAX];
int pushCnt;

// The scanner keeps at most a few values pending; a full stack would mean
// a fault in the scanner itself, so the run ends rather than lose input.
void SRC_PushOverflow(int)
{
    fprintf(stdout, "PRGERR:SRC_UnGet stack full\n");
    exit(1);
}

void SRC_Error(const char *detail)
{
    fprintf(msgFp, TXT_SRC_ERROR, curFile, lineNo, detail);
    exit(1);
}

void SRC_EofError()
{
    fprintf(msgFp, TXT_SRC_EOF, curFile, lineNo);
    exit(1);
}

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

static int SRC_Escape()
{
    int d = SRC_NeedRaw();
    if (SRC_IsOctal(d)) {
        // The first digit and up to three more: four in all.
        for (int i = 0; i < 3; i++) {
            int e = SRC_NeedRaw();
            if (!SRC_IsOctal(e)) {
                SRC_UnGet(e);
                break;
            }
        }
        return ' ';
    }
    if (d == 'x' || d == 'X') {
        int e;
        do
            e = SRC_NeedRaw();
        while (SRC_IsHex(e));
        SRC_UnGet(e);
        return ' ';
    }
    if (SRC_IsSimpleEscape(d))
        return ' ';
    return d;
}

int SRC_GetLit()
{
    int c = SRC_NeedRaw();
    if (c == '\\')
        return SRC_Escape();
    if (SRC_IsLeadByte(c)) {
        SRC_NeedRaw();   // the second byte is never looked at
        return ' ';
    }
    return c;
}

static void SRC_SkipBlockComment()
{
    for (;;) {
        while (SRC_GetLit() != '*')
            ;
        int e = SRC_NeedRaw();
        if (e == '/')
            return;
        SRC_UnGet(e);
    }
}

int SRC_GetSpecial(int c)
{
    for (;;) {
        switch (c) {
        case '\\': {
            int d = SRC_NeedRaw();
            if (d == '\n')
                return ' ';
            SRC_UnGet(d);
            return c;
        }
        case '*':
            return ' ';   // the layers above never see a '*'
        case '/': {
            int d = SRC_NeedRaw();
            if (d == '*') {
                SRC_SkipBlockComment();
                break;   // a comment leaves nothing behind
            }
            if (d == '/') {
                while (SRC_GetLit() != '\n')
                    ;
                return '\n';
            }
            SRC_UnGet(d);
            return c;
        }
        default:
            return c;
        }
        c = SRC_GetRaw();
    }
}
