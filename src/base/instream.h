// A file read in the old platform's text mode: every carriage return is
// dropped and a Ctrl-Z byte (0x1A) ends the file.  All readers of the
// program (sources, configuration and list files, standard input) use it.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

// What a regular file is at a moment: a file written to since has
// another size or change time, and one put in its place another inode.
struct InFileState {
    unsigned long long dev, ino;
    long long size, mtime, ctime;   // the times in nanoseconds
    bool operator==(const InFileState &o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime == o.mtime && ctime == o.ctime;
    }
};

struct InStream {
    int fd;
    bool regular;        // a regular file, which was in state as it opened
    InFileState state;
    bool atEnd;          // no more bytes will come from fd
    bool failed;         // a read error happened
    int errNo;           // errno of that read error
    unsigned char *start;   // where the bytes that p is in begin
    unsigned char *p;    // next byte
    // End of the bytes in buf (or in the inserted text), where a NUL byte
    // always stands: a loop over bytes that a NUL stops needs no bound.
    unsigned char *end;
    // Text put in front of the bytes still to read (IN_Insert): p and end
    // are then in it, and the bytes after it are at savedP..savedEnd.
    unsigned char *inserted;
    unsigned char *savedStart, *savedP, *savedEnd;
    unsigned char *whole;   // a regular file's bytes, read at once as it opens (or null)
    bool crDropped;         // text mode dropped a carriage return from them
    unsigned char buf[8192 + 1];   // else the bytes read, and the end's NUL
};

int IN_Fill(InStream *s);
// Every byte still to read, appended to text.
void IN_ReadAll(InStream *s, std::string &text);
// The next bytes read are text's, then those that came next before.
void IN_Insert(InStream *s, const std::string &text);

// Next byte 0..255, or -1 at the end of the file (or after a read error).
inline int IN_Getc(InStream *s) { return s->p < s->end ? *s->p++ : IN_Fill(s); }

// Reads a line as fgets does: at most size-1 bytes, up to and including
// '\n'.  Returns false when nothing was read.
bool IN_Gets(InStream *s, char *buf, size_t size);

// The file opened for reading; a file that cannot be opened, or a
// folder, ends the run with the system's error number.
InStream *IN_Open(const std::string &path);
// The passes and the site must read the same bytes of each source: the
// first read of a regular file notes the file's state as it opened, and
// every later read must find it so, as it opened and, with readThrough,
// once read to its end.  A file changed in between ends the run.
void IN_Unchanged(InStream *s, const std::string &path, bool readThrough = false);
InStream *IN_Stdin();
void IN_Close(InStream *s);

// A stream closed when its owner goes, however the run ends.
struct InStreamCloser {
    void operator()(InStream *s) const { IN_Close(s); }
};
using InStreamOwner = std::unique_ptr<InStream, InStreamCloser>;

// Whether the stream's bytes are UTF-8 by the auto rule (Utf8Check): a
// regular file is looked at whole, without moving the stream; of a pipe
// only the bytes of its first read, which stay to be read.
bool IN_LooksUtf8(InStream *s);
