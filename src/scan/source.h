// Character source: the bytes of the file being scanned, a pushback stack
// in front of them, line counting, comments removed, and the inside of
// literals and comments where escapes and Shift_JIS pairs are stepped over.
#pragma once
#include "base/instream.h"
#include "base/encoding.h"
#include "base/settings.h"
#include "scan/scan_state.h"

void SRC_PushOverflow(int c);
// text is read next, before what was to come (the values pushed back too).
void SRC_Insert(std::string text);

inline int SRC_GetRaw()
{
    int c = scan.pushCnt > 0 ? scan.pushStack[--scan.pushCnt] : IN_Getc(scan.inFp);
    if (c == '\n')
        scan.lineNo++;
    return c;
}

inline void SRC_UnGet(int c)
{
    if (c == '\n')
        scan.lineNo--;
    if (scan.pushCnt < PUSH_MAX)
        scan.pushStack[scan.pushCnt++] = c;
    else
        SRC_PushOverflow(c);
}

[[noreturn]] void SRC_Error(const char *detail);
[[noreturn]] void SRC_EofError();

inline int SRC_NeedRaw()
{
    int c = SRC_GetRaw();
    if (c < 0)
        SRC_EofError();
    return c;
}

int SRC_GetLit();
int SRC_GetSpecial(int c);

// Fast paths.  Where nothing is pushed back, the bytes still in the buffer
// that a reader would only hand out one by one are passed over at once:
// each table marks the bytes that stop the run (a backslash, the first
// byte of a double-byte character, and the reader's own end marks).
enum { STOP_COMMENT, STOP_LINE, STOP_STRING, STOP_KINDS };
extern unsigned char srcStop[2][STOP_KINDS][256];   // by scan.inUtf8
void SRC_SetStops();

inline void SRC_SkipPlain(const unsigned char *stop)
{
    if (scan.pushCnt != 0)
        return;
    unsigned char *p = scan.inFp->p, *e = scan.inFp->end;
    int lines = 0;
    while (p < e && !stop[*p]) {
        lines += *p == '\n';
        p++;
    }
    scan.lineNo += lines;
    scan.inFp->p = p;
}

// Program text: comments removed, '*' as a blank, a backslash-newline as a
// blank.  Called once per byte; only '\\', '*' and '/' leave the fast path.
inline int SRC_Get()
{
    int c = SRC_GetRaw();
    if (c == '\\' || c == '*' || c == '/')
        return SRC_GetSpecial(c);
    return c;
}

inline int SRC_Need()
{
    int c = SRC_Get();
    if (c < 0)
        SRC_EofError();
    return c;
}

// Where --lenient lets the file end: the end of file comes back as -1
// instead of ending the run.
inline int SRC_NeedUnlessLenient()
{
    int c = SRC_Get();
    if (c < 0 && !scan.lenient)
        SRC_EofError();
    return c;
}
