#include "base/instream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/fatal.h"
#include "base/encoding.h"
#include "base/texts.h"

// Drops the carriage returns of the bytes just read and cuts them at a
// Ctrl-Z; the rest of the file after a Ctrl-Z is never read.
static void IN_TextMode(InStream *s)
{
    unsigned char *z = static_cast<unsigned char *>(memchr(s->p, 0x1A, s->end - s->p));
    if (z) {
        s->end = z;
        s->atEnd = true;
    }
    unsigned char *cr = static_cast<unsigned char *>(memchr(s->p, '\r', s->end - s->p));
    if (!cr)
        return;
    s->crDropped = true;
    unsigned char *out = cr;
    for (unsigned char *in = cr; in < s->end; in++)
        if (*in != '\r')
            *out++ = *in;
    s->end = out;
}

// The end of an inserted text: the bytes that followed it come back.
static bool IN_EndInserted(InStream *s)
{
    if (!s->inserted)
        return false;
    free(s->inserted);
    s->inserted = nullptr;
    s->start = s->savedStart;
    s->p = s->savedP;
    s->end = s->savedEnd;
    return true;
}

void IN_ReadAll(InStream *s, std::string &text)
{
    for (;;) {
        text.append(reinterpret_cast<const char *>(s->p), static_cast<size_t>(s->end - s->p));
        s->p = s->end;
        int c = IN_Fill(s);
        if (c < 0)
            return;
        text.push_back(static_cast<char>(c));
    }
}

void IN_Insert(InStream *s, const std::string &text)
{
    size_t rest = s->inserted ? static_cast<size_t>(s->end - s->p) : 0;
    unsigned char *buf = static_cast<unsigned char *>(malloc(text.size() + rest + 1));
    if (!buf)
        CHK_NoMemory();
    memcpy(buf, text.data(), text.size());
    if (s->inserted) {
        // Inserted again before the end of the last: that end follows.
        memcpy(buf + text.size(), s->p, rest);
        free(s->inserted);
    } else {
        s->savedStart = s->start;
        s->savedP = s->p;
        s->savedEnd = s->end;
    }
    s->inserted = buf;
    s->start = s->p = buf;
    s->end = buf + text.size() + rest;
    *s->end = 0;
}

int IN_Fill(InStream *s)
{
    if (IN_EndInserted(s) && s->p < s->end)
        return *s->p++;
    while (!s->atEnd) {
        ssize_t n = read(s->fd, s->buf, sizeof s->buf - 1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            s->failed = true;
            s->errNo = errno;
            s->atEnd = true;
            break;
        }
        if (n == 0) {
            s->atEnd = true;
            break;
        }
        s->start = s->p = s->buf;
        s->end = s->buf + n;
        IN_TextMode(s);
        *s->end = 0;
        if (s->p < s->end)
            return *s->p++;
    }
    s->start = s->p = s->end = s->buf;
    *s->end = 0;
    return -1;
}

bool IN_Gets(InStream *s, char *buf, size_t size)
{
    size_t n = 0;
    while (n + 1 < size) {
        int c = IN_Getc(s);
        if (c < 0)
            break;
        buf[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buf[n] = 0;
    return n > 0;
}

// A regular file's bytes in one buffer, read to the end at once (it may
// have grown since its size was taken), in text mode: the scanner's loops
// then run over the whole file with no refill.  A read error is kept for
// the reader to meet at the end of the bytes read before it.
static void IN_ReadFile(InStream *s, size_t size)
{
    size_t cap = size + 1, n = 0;
    unsigned char *bytes = static_cast<unsigned char *>(malloc(cap + 1));
    if (!bytes)
        CHK_NoMemory();
    for (;;) {
        if (n == cap) {
            cap *= 2;
            bytes = static_cast<unsigned char *>(realloc(bytes, cap + 1));
            if (!bytes)
                CHK_NoMemory();
        }
        ssize_t got = read(s->fd, bytes + n, cap - n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            s->failed = true;
            s->errNo = errno;
        }
        if (got <= 0)
            break;
        n += static_cast<size_t>(got);
    }
    // The reader stops at a Ctrl-Z: a read error after one is never met.
    if (s->failed && memchr(bytes, 0x1A, n))
        s->failed = false;
    s->whole = bytes;
    s->atEnd = true;
    s->start = s->p = bytes;
    s->end = bytes + n;
    IN_TextMode(s);
    *s->end = 0;
}

// From the heap, as IN_Close gives it back: a stream per file, freed
// when the file is read.
static InStream *IN_New(int fd)
{
    InStream *s = static_cast<InStream *>(calloc(1, sizeof(InStream)));
    if (!s)
        CHK_NoMemory();
    s->fd = fd;
    s->start = s->p = s->end = s->buf;
    return s;
}

// A source that is not a regular file (a pipe, a FIFO, a terminal,
// /dev/stdin) can be read only once, and both passes read it: the first
// open reads it whole, in text mode, and every open of the same name reads
// that copy.
namespace {
struct Copy {
    std::string text;
    int err;   // of a read that failed, or 0
};
std::mutex copiesMutex;
std::unordered_map<std::string, std::shared_ptr<const Copy>> copies;
}

static InFileState IN_StateOf(const struct stat &st)
{
    auto ns = [](const timespec &t) { return static_cast<long long>(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
            static_cast<long long>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

static std::shared_ptr<const Copy> IN_ReadWhole(int fd)
{
    auto copy = std::make_shared<Copy>();
    InStreamOwner s(IN_New(fd));
    for (int c; (c = IN_Getc(s.get())) >= 0;) {
        copy->text += static_cast<char>(c);
        if (s->p < s->end) {   // the rest of the buffer at once
            copy->text.append(reinterpret_cast<char *>(s->p), static_cast<size_t>(s->end - s->p));
            s->p = s->end;
        }
    }
    copy->err = s->failed ? s->errNo : 0;
    return copy;
}

static InStream *IN_FromCopy(const std::shared_ptr<const Copy> &copy)
{
    InStream *s = IN_New(-1);
    s->atEnd = true;
    s->failed = copy->err != 0;
    s->errNo = copy->err;
    s->start = s->p = reinterpret_cast<unsigned char *>(const_cast<char *>(copy->text.data()));
    s->end = s->p + copy->text.size();
    return s;
}

InStream *IN_Open(const std::string &path)
{
    {
        std::lock_guard<std::mutex> hold(copiesMutex);
        auto it = copies.find(path);
        if (it != copies.end())
            return IN_FromCopy(it->second);
    }
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        CHK_OpenFailed(path, errno);
    // The old platform refused to open a directory as a file.
    struct stat st;
    bool known = fstat(fd, &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
        close(fd);
        CHK_OpenFailed(path, EISDIR);
    }
    if (!known || S_ISREG(st.st_mode)) {
        InStream *s = IN_New(fd);
        s->regular = known;
        if (known) {
            s->state = IN_StateOf(st);
            IN_ReadFile(s, static_cast<size_t>(st.st_size));
        }
        return s;
    }
    std::shared_ptr<const Copy> copy = IN_ReadWhole(fd);
    std::lock_guard<std::mutex> hold(copiesMutex);
    copies.emplace(path, copy);
    return IN_FromCopy(copy);
}

// The state of each regular file as its first read opened it, by path.
namespace {
std::mutex firstMutex;
std::unordered_map<std::string, InFileState> firstStates;
}

void IN_Unchanged(InStream *s, const std::string &path, bool readThrough)
{
    if (!s->regular)
        return;   // read once: every read after reads that copy
    InFileState now = s->state;
    struct stat st;
    if (readThrough && fstat(s->fd, &st) == 0)
        now = IN_StateOf(st);
    bool same;
    {
        std::lock_guard<std::mutex> hold(firstMutex);
        const InFileState &first = firstStates.emplace(path, s->state).first->second;
        same = first == s->state && first == now;
    }
    if (!same)
        FATAL_Throw(1, Fatal::MESSAGES, TXT_INPUT_CHANGED, ENC_Out(path.c_str()));
}

InStream *IN_Stdin()
{
    static InStream *in = IN_New(0);
    return in;
}

// Standard input stays open; every other stream and its buffer go.
void IN_Close(InStream *s)
{
    if (s == IN_Stdin())
        return;
    if (s->fd >= 0)
        close(s->fd);
    free(s->inserted);
    free(s->whole);
    free(s);
}

// Up to a Ctrl-Z, as the reader itself sees the file.
static bool IN_FeedUpToEnd(Utf8Check &check, const unsigned char *p, size_t n)
{
    const void *z = memchr(p, 0x1A, n);
    check.Feed(p, z ? static_cast<const unsigned char *>(z) - p : n);
    return z != nullptr;
}

bool IN_LooksUtf8(InStream *s)
{
    Utf8Check check;
    struct stat st;
    // From where the stream stands: standard input may start further on.
    // A file read whole is looked at from its start, as it lies on disk.
    off_t at = s->whole ? 0 : lseek(s->fd, 0, SEEK_CUR);
    bool untouched = s->whole ? s->p == s->whole : s->p == s->buf && s->end == s->buf && !s->atEnd;
    // A file read whole with no carriage return dropped holds its bytes as
    // they lie on disk, to the Ctrl-Z that the check stops at too.
    if (untouched && s->whole && !s->crDropped) {
        check.Feed(s->p, static_cast<size_t>(s->end - s->p));
        return check.LooksUtf8(true);
    }
    if (at >= 0 && untouched && fstat(s->fd, &st) == 0 && S_ISREG(st.st_mode)) {
        unsigned char buf[65536];
        for (;;) {
            ssize_t n = pread(s->fd, buf, sizeof buf, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || IN_FeedUpToEnd(check, buf, n) || check.bad)
                break;
            at += n;
        }
        return check.LooksUtf8(true);
    }
    if (s->p == s->end && IN_Fill(s) >= 0)
        s->p--;
    IN_FeedUpToEnd(check, s->p, s->end - s->p);
    return check.LooksUtf8(s->atEnd);
}
