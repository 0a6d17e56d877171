// The pieces that every report line is made of, and the report filter.
#pragma once

#include "names/tree.h"

#include <cstddef>
#include <cstring>

// Report text is put together in a buffer of the report writers' own and
// handed to the report stream outFp in large blocks: a report line is made
// of many small pieces.  OUT_Drain hands on what is buffered; every writer
// drains at its end, and before anything is written to the message stream,
// which may be the same stream.
constexpr size_t OUT_BUF_SIZE = 1 << 16;
extern char outBuf[OUT_BUF_SIZE];
extern char *outNext;
void OUT_Drain();
void OUT_Put(const char *s, size_t n);
inline void OUT_Char(char c)
{
    if (outNext == outBuf + OUT_BUF_SIZE)
        OUT_Drain();
    *outNext++ = c;
}
inline void OUT_Str(const char *s) { OUT_Put(s, strlen(s)); }
// printf into the buffer; returns the bytes written.
int OUT_Format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

extern int category;   // section being written: 0 variables, 1 declarations, 2 functions, 3 macros

// Works out, once for every record after the reference pass, what the
// tests below need, so that showing a list never walks another list.
void PrepareRecords(SymRec *root);
void MarkLastLinks(LinkNode *list);

void WriteBlanks(int n);
void WriteFileColumn(const char *file, int line);
void WriteSeqField(int group, int seq);
void WriteTreeLine(const char *name, int kind, int group, int seq, int usedCols,
                   bool crossFile, bool hasRepeats, const char *comment);
void WriteRelationLine(const char *name, int kind, int group, int seq, bool crossFile,
                       const char *comment);
// Whether no later node of the link's list names the same record (worked
// out by MarkLastLinks).
inline bool IsLastLink(const LinkNode *link) { return link->last; }
int ChildMark(SymRec *parent, SymRec *child);
bool IsCrossFile(const SymRec *rec);
bool ReportFilter(const SymRec *rec);
