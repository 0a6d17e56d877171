#include "driver/check.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "driver/driver.h"
#include "driver/encoding.h"
#include "driver/jobs.h"
#include "driver/texts.h"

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
    unsigned char *out = cr;
    for (unsigned char *in = cr; in < s->end; in++)
        if (*in != '\r')
            *out++ = *in;
    s->end = out;
}

int IN_Fill(InStream *s)
{
    while (!s->atEnd) {
        ssize_t n = read(s->fd, s->buf, sizeof s->buf);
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
        s->p = s->buf;
        s->end = s->buf + n;
        IN_TextMode(s);
        if (s->p < s->end)
            return *s->p++;
    }
    s->p = s->end = s->buf;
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

static InStream *IN_New(int fd)
{
    InStream *s = CHK_New<InStream>();
    s->fd = fd;
    s->p = s->end = s->buf;
    return s;
}

InStream *IN_Stdin()
{
    static InStream *in = nullptr;
    if (!in)
        in = IN_New(0);
    return in;
}

// Standard input stays open; every other stream and its buffer go.
void IN_Close(InStream *s)
{
    if (s == IN_Stdin())
        return;
    close(s->fd);
    free(s);
}

[[noreturn]] static void CHK_OpenFailed(const std::string &path, int err)
{
    JOB_End([path, err] {
        fprintf(msgFp, TXT_CANNOT_OPEN, ENC_Out(path.c_str()));
        exit(err);
    });
}

InStream *CHK_Open(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        CHK_OpenFailed(path, errno);
    // The old platform refused to open a directory as a file.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        CHK_OpenFailed(path, EISDIR);
    return IN_New(fd);
}

FILE *CHK_Open(const std::string &path, const char *mode)
{
    FILE *fp = fopen(path.c_str(), mode);
    if (!fp)
        CHK_OpenFailed(path, errno);
    setvbuf(fp, nullptr, _IOFBF, 8192);
    return fp;
}

// Reports are written over the old ones and cut to length at the end.
// Truncating at open would free every page of an old report, waiting for
// those still being written back, only to allocate them again for the new
// one, and ext4 flushes a file truncated to nothing when it is closed: on
// a large tree run again that was more than half the time of the reports.
static std::atomic<int> overFd{-1};   // the report not yet cut, or -1
static FILE *overFp;

// Safe in a signal handler: what write(2) has taken stays, the rest goes.
static bool CHK_CutAtPosition(int fd)
{
    off_t at = lseek(fd, 0, SEEK_CUR);
    return at >= 0 && ftruncate(fd, at) == 0;
}

static void CHK_CutOnExit()
{
    int fd = overFd.exchange(-1);
    if (fd < 0)
        return;
    fflush(overFp);
    CHK_CutAtPosition(fd);
}

static void CHK_CutOnSignal(int sig)
{
    int fd = overFd.exchange(-1);
    if (fd >= 0)
        CHK_CutAtPosition(fd);
    // The handler was reset: the signal, blocked until the return, then
    // stops the program as it would have.
    raise(sig);
}

static void CHK_GuardOver()
{
    static bool guarded;
    if (guarded)
        return;
    guarded = true;
    atexit(CHK_CutOnExit);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;   // ignored it was, and stays (nohup)
        struct sigaction sa = {};
        sa.sa_handler = CHK_CutOnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        sigaction(sig, &sa, nullptr);
    }
}

FILE *CHK_OpenOver(const std::string &path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0666);
    if (fd < 0)
        CHK_OpenFailed(path, errno);
    FILE *fp = fdopen(fd, "w");
    if (!fp)
        CHK_NoMemory();
    setvbuf(fp, nullptr, _IOFBF, 8192);
    // A device or a pipe keeps nothing old, and cannot be cut.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        CHK_GuardOver();
        overFp = fp;
        overFd.store(fd);
    }
    return fp;
}

bool CHK_CutOver(FILE *fp)
{
    if (fp != overFp || overFd.exchange(-1) < 0)
        return true;
    overFp = nullptr;
    return CHK_CutAtPosition(fileno(fp));
}

// The decimal digits of v at the end of buf (of 12 bytes at least);
// returns where they begin.
static char *CHK_Decimal(int v, char *end)
{
    unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    char *p = end;
    do
        *--p = static_cast<char>('0' + u % 10);
    while (u /= 10);
    if (v < 0)
        *--p = '-';
    return p;
}

// The line is put together first and handed to the stream at once: a
// transfer per piece cost more than the pieces.
void CHK_Printf(FILE *fp, const char *fmt, ...)
{
    thread_local std::string line;
    line.clear();
    va_list ap;
    va_start(ap, fmt);
    const char *run = fmt;
    for (const char *p = fmt; *p; p++) {
        if (*p != '%')
            continue;
        line.append(run, static_cast<size_t>(p - run));
        p++;
        if (!*p) {
            run = p;
            break;
        }
        if (*p == 's') {
            line.append(va_arg(ap, const char *));
        } else if (*p == 'd') {
            char buf[16];
            char *end = buf + sizeof buf;
            char *digits = CHK_Decimal(va_arg(ap, int), end);
            line.append(digits, static_cast<size_t>(end - digits));
        } else {
            line.push_back(*p);   // "%%"
        }
        run = p + 1;
    }
    line.append(run);
    va_end(ap);
    fwrite_unlocked(line.data(), 1, line.size(), fp);
}

void CHK_GuardStdStreams()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Opened the wrong way round: every read of 0, every write of 1
        // and 2 fails with EBADF, as on the closed stream.
        int got = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (got >= 0 && got != fd) {
            dup2(got, fd);
            close(got);
        }
    }
}

void CHK_Written(FILE *fp, const char *name)
{
    errno = 0;
    bool failed = fflush(fp) != 0;
    int err = errno;
    if (ferror(fp))
        failed = true;
    if (!failed)
        return;
    FILE *to = fp == msgFp ? stderr : msgFp;
    fprintf(to, TXT_CANNOT_WRITE, ENC_Out(name));
    fflush(to);
    exit(err ? err : 1);
}

void CHK_NoMemory()
{
    JOB_End([] {
        fprintf(msgFp, "%s", TXT_NO_MEMORY);
        exit(1);
    });
}

// Records, nodes and names are many, small and never given back: they are
// cut from large zero-filled blocks, which saves the heap's own overhead
// per block and keeps what is allocated together close together in memory.
// The blocks stay reachable through their chain to the end of the run.
namespace {
struct Block {
    Block *next;
};
Block *blocks;
std::mutex blocksMutex;
constexpr size_t BLOCK_SIZE = 1 << 20;
}
PER_THREAD ArenaCursor arena;
static PER_THREAD ArenaCursor textArena;

// The first write to each page of a fresh block costs a fault.  When the
// work is spread over threads, a helper takes those faults: it keeps one
// block written through ahead of the threads' need.
namespace {
struct BlockStock {
    std::mutex m;
    std::condition_variable want;
    void *ready = nullptr;
    bool asked = false;
    bool quit = false;
    std::thread helper;

    void Serve();
};
BlockStock *stock;   // never destroyed: its thread is joined at exit
}

void BlockStock::Serve()
{
    std::unique_lock<std::mutex> lk(m);
    for (;;) {
        want.wait(lk, [&] { return quit || asked; });
        if (quit)
            return;
        asked = false;
        lk.unlock();
        void *raw = calloc(1, BLOCK_SIZE);
        if (raw)
            for (size_t at = 0; at < BLOCK_SIZE; at += 4096)
                static_cast<volatile char *>(raw)[at] = 0;
        lk.lock();
        if (ready)
            free(raw);
        else
            ready = raw;
    }
}

static void CHK_StopStock()
{
    {
        std::lock_guard<std::mutex> lk(stock->m);
        stock->quit = true;
    }
    stock->want.notify_one();
    stock->helper.join();
    free(stock->ready);
    stock->ready = nullptr;
}

// A zero-filled block: the stocked one if it is there, and another asked for.
static void *CHK_NewBlock()
{
    if (!JOB_Spread())
        return calloc(1, BLOCK_SIZE);
    static bool made = [] {   // once, whichever thread comes first
        stock = new BlockStock;
        stock->helper = std::thread([] { stock->Serve(); });
        atexit(CHK_StopStock);
        return true;
    }();
    (void)made;
    void *raw;
    {
        std::lock_guard<std::mutex> lk(stock->m);
        raw = stock->ready;
        stock->ready = nullptr;
        stock->asked = true;
    }
    stock->want.notify_one();
    return raw ? raw : calloc(1, BLOCK_SIZE);
}

static void *CHK_CarveFrom(ArenaCursor &at, size_t n)
{
    n = (n + 15) & ~static_cast<size_t>(15);
    if (static_cast<size_t>(at.end - at.next) < n) {
        void *raw = CHK_NewBlock();
        if (!raw)
            CHK_NoMemory();
        Block *b = static_cast<Block *>(raw);
        {
            std::lock_guard<std::mutex> lk(blocksMutex);
            b->next = blocks;
            blocks = b;
        }
        at.next = static_cast<char *>(raw) + 16;
        at.end = static_cast<char *>(raw) + BLOCK_SIZE;
    }
    void *p = at.next;
    at.next += n;
    return p;
}

void *CHK_Carve(size_t n) { return CHK_CarveFrom(arena, n); }

void *CHK_Alloc(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        CHK_NoMemory();
    if (count * size <= CHK_SMALL_MAX)
        return CHK_Carve(count * size);
    void *p = calloc(count, size);
    if (!p)
        CHK_NoMemory();
    return p;
}

char *CHK_TextCopy(const char *s, size_t len)
{
    size_t n = len + 1;
    char *p = static_cast<char *>(n <= CHK_SMALL_MAX ? CHK_CarveFrom(textArena, n) : CHK_Alloc(n, 1));
    memcpy(p, s, len);
    p[len] = '\0';
    return p;
}

char *CHK_Strdup(const char *s) { return CHK_TextCopy(s, strlen(s)); }

size_t PATH_Base(const std::string &path)
{
    size_t base = 0;
    for (size_t i = 0; i < path.size(); i++) {
        unsigned char c = path[i];
        // A Shift_JIS pair is passed over whole: its second byte may be 0x5C.
        // (UTF-8 never hides a separator inside a sequence.)
        if (!inUtf8 && ENC_IsSjisLead(c) && i + 1 < path.size() && path[i + 1] != 0) {
            i++;
            continue;
        }
        if (c == ':' || c == '/' || c == '\\')
            base = i + 1;
    }
    return base;
}

// Position of the '.' that starts the extension, or npos.
static size_t PATH_ExtDot(const std::string &path)
{
    size_t base = PATH_Base(path);
    size_t dot = path.rfind('.');
    return dot != std::string::npos && dot >= base ? dot : std::string::npos;
}

std::string &PATH_SetExt(std::string &path, const char *ext)
{
    size_t dot = PATH_ExtDot(path);
    if (dot != std::string::npos)
        path.erase(dot + 1);
    else
        path += '.';
    path += ext;
    return path;
}

std::string &PATH_AddExt(std::string &path, const char *ext)
{
    if (PATH_ExtDot(path) == std::string::npos) {
        path += '.';
        path += ext;
    }
    return path;
}
