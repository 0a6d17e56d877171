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
void SRC_Insert(Source &src, std::string text);

inline int SRC_GetRaw(Source &src)
{
    int c = src.pushCnt > 0 ? src.pushStack[--src.pushCnt] : IN_Getc(src.inFp);
    if (c == '\n')
        src.lineNo++;
    return c;
}

// A value given back is read again before the file's next byte.  Where it
// is the byte just read from the buffer, the buffer steps back instead:
// nothing is pushed, and the fast paths, which read the buffer only while
// nothing is, stay open.
inline void SRC_UnGet(Source &src, int c)
{
    if (c == '\n')
        src.lineNo--;
    InStream *in = src.inFp;
    if (src.pushCnt == 0 && in->p > in->start && in->p[-1] == c) {
        in->p--;
        return;
    }
    if (src.pushCnt < PUSH_MAX)
        src.pushStack[src.pushCnt++] = c;
    else
        SRC_PushOverflow(c);
}

[[noreturn]] void SRC_Error(Source &src, const char *detail);
[[noreturn]] void SRC_EofError(Source &src);

inline int SRC_NeedRaw(Source &src)
{
    int c = SRC_GetRaw(src);
    if (c < 0)
        SRC_EofError(src);
    return c;
}

int SRC_GetLit(Source &src);
int SRC_GetSpecial(Source &src, int c);

// Fast paths.  Where nothing is pushed back, the bytes still in the buffer
// that a reader would only hand out one by one are passed over at once:
// each table marks the bytes that stop the run (a backslash, the first
// byte of a double-byte character, a NUL byte, which the buffer's end is,
// and the reader's own end marks).
enum { STOP_COMMENT, STOP_LINE, STOP_STRING, STOP_KINDS };
extern unsigned char srcStop[2][STOP_KINDS][256];   // by src.inUtf8
void SRC_SetStops();

inline void SRC_SkipPlain(Source &src, const unsigned char *stop)
{
    if (src.pushCnt != 0)
        return;
    unsigned char *p = src.inFp->p;
    int lines = 0;
    while (!stop[*p]) {   // a NUL stops, the end's among them
        lines += *p == '\n';
        p++;
    }
    src.lineNo += lines;
    src.inFp->p = p;
}

// Program text: comments removed, '*' as a blank, a backslash-newline as a
// blank.  Called once per byte; only '\\', '*' and '/' leave the fast path.
inline int SRC_Get(Source &src)
{
    int c = SRC_GetRaw(src);
    if (c == '\\' || c == '*' || c == '/')
        return SRC_GetSpecial(src, c);
    return c;
}

inline int SRC_Need(Source &src)
{
    int c = SRC_Get(src);
    if (c < 0)
        SRC_EofError(src);
    return c;
}

// Where --lenient lets the file end: the end of file comes back as -1
// instead of ending the run.
inline int SRC_NeedUnlessLenient(Source &src)
{
    int c = SRC_Get(src);
    if (c < 0 && !src.lenient)
        SRC_EofError(src);
    return c;
}
