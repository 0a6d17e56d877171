// Checked resources and file names: opening, allocating and copying either
// succeed or end the run with their message, so callers never test results.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include "driver/jobs.h"

// A file read in the old platform's text mode: every carriage return is
// dropped and a Ctrl-Z byte (0x1A) ends the file.  All readers of the
// program (sources, configuration and list files, standard input) use it.
struct InStream {
    int fd;
    bool atEnd;          // no more bytes will come from fd
    bool failed;         // a read error happened
    int errNo;           // errno of that read error
    unsigned char *p;    // next byte
    unsigned char *end;  // end of the bytes in buf
    unsigned char buf[8192];
};

int IN_Fill(InStream *s);

// Next byte 0..255, or -1 at the end of the file (or after a read error).
inline int IN_Getc(InStream *s) { return s->p < s->end ? *s->p++ : IN_Fill(s); }

// Reads a line as fgets does: at most size-1 bytes, up to and including
// '\n'.  Returns false when nothing was read.
bool IN_Gets(InStream *s, char *buf, size_t size);

InStream *IN_Stdin();
void IN_Close(InStream *s);

// A closed standard stream is replaced by one that fails every transfer,
// so that a file opened later cannot take its number, and reading a list
// from a closed standard input or writing reports to a closed standard
// output is an error rather than silence.
void CHK_GuardStdStreams();

// fprintf for a message written in great numbers (a repeated definition):
// only %s and %d, at the cost of copying their text.  fmt is always one of
// the program's own texts.
void CHK_Printf(FILE *fp, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// Ends the run when a stream that received output could not write it all.
void CHK_Written(FILE *fp, const char *name);

// Mode "r": the file opened for reading in text mode.
InStream *CHK_Open(const std::string &path);
// Mode "w": a file created or truncated, fully buffered.
FILE *CHK_Open(const std::string &path, const char *mode);
// A report file: created, or written over the old one in place, fully
// buffered.  CHK_CutOver cuts it where the writing ended; an end of the run
// before that (exit, or a signal that stops the program) cuts it there too,
// so that no part of an old report is ever left after the new one.
FILE *CHK_OpenOver(const std::string &path);
// After CHK_Written: false, with errno, when the file could not be cut.
bool CHK_CutOver(FILE *fp);

[[noreturn]] void CHK_NoMemory();
// Each thread cuts from blocks of its own; the blocks are kept in one
// chain to the end of the run.
void *CHK_Alloc(size_t count, size_t size);
// Allocations up to this size are cut from blocks; larger ones come from
// the heap.
constexpr size_t CHK_SMALL_MAX = 1024;
// Names and texts are cut from blocks of their own: the workers read the
// names while the main thread writes the records, and a name in a cache
// line with a record's counts would be fetched again after every change.
char *CHK_Strdup(const char *s);
char *CHK_TextCopy(const char *s, size_t len);   // len bytes and a NUL

// Where the thread's next small allocation is cut from its block
// (CHK_Carve takes a new block when it is used up): a record or a node is
// cut in line.  It is moved all through the passes, so it has a cache line
// of its own, away from what other threads read.
struct alignas(64) ArenaCursor {
    char *next;
    char *end;
};
extern PER_THREAD ArenaCursor arena;
void *CHK_Carve(size_t n);

template <class T> T *CHK_New()
{
    constexpr size_t n = (sizeof(T) + 15) & ~static_cast<size_t>(15);
    if constexpr (n > CHK_SMALL_MAX)
        return static_cast<T *>(CHK_Alloc(1, sizeof(T)));   // from the heap, as CHK_Alloc gives it
    if (static_cast<size_t>(arena.end - arena.next) >= n) {
        void *p = arena.next;
        arena.next += n;
        return static_cast<T *>(p);
    }
    return static_cast<T *>(CHK_Carve(n));
}

size_t PATH_Base(const std::string &path);   // offset of the base name
std::string &PATH_SetExt(std::string &path, const char *ext);
std::string &PATH_AddExt(std::string &path, const char *ext);
