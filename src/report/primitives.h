// The pieces that every report line is made of, and the report filter.
#pragma once

#include "names/tree.h"

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>
#include <string>
#include <utility>

#include "base/per_thread.h"
#include "base/run_input.h"
#include "base/settings.h"

// The lists of a record with a long one, cut into pieces of LINK_CHUNK
// nodes (each vector: the first node of every piece, none for a short
// list), so that its entry can be written in pieces on several threads.
struct LinkChunks {
    std::vector<const LinkNode *> callers, callees;
};

// What the reports read, made once for a run after the passes: the
// settings, the run's input and name tree, the records in name order,
// once the call tree has numbered the groups those of each section, and
// the message stream.  The writers take it as it is; what one of them
// changes as it writes is its own.
struct ReportInput {
    const Settings *settings = nullptr;
    const RunInput *input = nullptr;
    SymRec *root = nullptr;                 // the name tree, as PrepareRecords saw it
    std::vector<SymRec *> records;          // every record, in name order
    std::vector<SymRec *> sections[4];      // those of each section (MakeSections)
    std::vector<std::pair<SymRec *, LinkChunks>> linkChunks;
    FILE *msgFp = stderr;                   // where the messages go
};

// The last level a tree shows (--depth), INT_MAX for all of them.
inline int LastLevelShown(const Settings &s) { return s.depthCut > 0 ? s.depthCut : INT_MAX; }

// Report text is put together in a buffer of the report writers' own and
// handed to the writer's stream in large blocks: a report line is made
// of many small pieces.  OUT_Drain hands on what is buffered; every writer
// drains at its end, and before anything is written to the message stream,
// which may be the same stream.  Each thread has its buffer; on a worker
// the text goes to outSink, to be written out in its turn.
constexpr size_t OUT_BUF_SIZE = 1 << 16;
// The pieces of a report formatted ahead of the one being written, a
// worker: the text waiting is about this many pieces a worker.
constexpr int OUT_AHEAD = 2;
// Text made on a worker, to be written in its turn, in blocks of a fixed
// size made at once: a string grown as the text comes leaves the heap all
// its smaller copies, and a report of gigabytes is made of many texts.
struct OutText {
    static constexpr size_t BLOCK = 1 << 20;
    std::vector<std::string> blocks;
    void Append(const char *s, size_t n);
    void WriteTo(FILE *fp);   // and let go
};
// Where a writer's text goes and how wide its file column is; a worker
// that formats part of the text takes on its writer's (OUT_Items).  gen
// tells one binding (OutStream) from the next.
struct OutTarget {
    FILE *fp;   // null: standard output
    int fileColW;
    unsigned gen;
};
// What a thread writing report text keeps: plain data, so that it can be
// per thread at no cost.
struct ReportOut {
    char outBuf[OUT_BUF_SIZE];
    size_t outLen;
    OutText *outSink;   // null: straight to target.fp
    OutTarget target;
    int category;           // section being written: 0 variables, 1 declarations, 2 functions, 3 macros
    // The file column last written, kept for the lines after it of the
    // same file: the file, the name as written, and the blanks before it.
    // Kept only for a name written as it is, and for the binding colGen.
    unsigned colGen;
    const char *colFile;
    size_t colNameLen;
    int colBlanks;
};
extern PER_THREAD ReportOut repOut;
void OUT_Drain();
// The stream the thread's text goes to.
inline FILE *OUT_Stream() { return repOut.target.fp ? repOut.target.fp : stdout; }
// A writer's text goes to fp while the object lives; the stream before
// it, drained, is the thread's again after.
class OutStream {
public:
    OutStream(FILE *fp, int fileColW);
    ~OutStream();
    OutStream(const OutStream &) = delete;
    OutStream &operator=(const OutStream &) = delete;

private:
    OutTarget before;
};
void OUT_Put(const char *s, size_t n);
inline void OUT_Char(char c)
{
    if (repOut.outLen == OUT_BUF_SIZE)
        OUT_Drain();
    repOut.outBuf[repOut.outLen++] = c;
}
inline void OUT_Str(const char *s) { OUT_Put(s, strlen(s)); }
// printf into the buffer; returns the bytes written.
int OUT_Format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Works out, once for every record after the reference pass, what the
// tests below need, so that showing a list never walks another list; and
// lists the records in name order in in.records.  root becomes the tree
// that the reports read.
void PrepareRecords(ReportInput &in, SymRec *root);
// The records of each section, in name order: made after the call tree,
// which numbers the groups that -r's filter reads.
void MakeSections(ReportInput &in);


// item(i) for every i below count, in runs shared out over the worker
// threads; their text reaches the writer's stream in order, as if written
// in turn.
// weight(i) tells about how many lines item i writes.
void OUT_Items(int count, const std::function<void(int)> &item, const std::function<long(int)> &weight);
void MarkLastLinks(LinkNode *list);

void WriteBlanks(int n);
void WriteFileColumn(const char *file, int line);
void WriteSeqField(int group, int seq);
// A record's reference number, "1.0002" or "1.????" when never numbered,
// into buf; returns its length.
int RefNumber(char *buf, size_t size, int group, int seq);
// A tree line after its drawing: the kind mark, the name, the reference
// number of a name numbered elsewhere (group > 0), the file and repeat
// marks, then more: a mark of the line's own (met again, children left
// out), or null.
void WriteTreeLine(const SymRec *r, int group, int seq, int usedCols, bool crossFile, bool hasRepeats,
                   const char *more = nullptr);
// A relation line after its lead: the reference number where group > 0,
// blanks where it is 0, nothing where it is below.
// mark: written after the name (null: none).
void WriteRelationLine(const SymRec *r, int group, int seq, bool crossFile, const char *mark = nullptr);
// Whether no later node of the link's list names the same record (worked
// out by MarkLastLinks).
inline bool IsLastLink(const LinkNode *link) { return link->last; }
int ChildMark(SymRec *parent, SymRec *child);
bool IsCrossFile(const SymRec *rec);
bool ReportFilter(const Settings &settings, const SymRec *rec);
// The section (category) whose filter the record passes, or -1.
int ReportCategory(const Settings &settings, const SymRec *rec);
