#include "base/report_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <unordered_map>

#include "base/encoding.h"
#include "base/per_thread.h"
#include "base/texts.h"

// Every stream the program opens for writing keeps the error number of its
// first failed write: stdio keeps only that it failed, and a later flush
// with nothing left to write would leave errno as it finds it.  A write
// error thus ends the run with its own number whichever file it hits.
namespace {
struct Sink {
    int fd;
    const FILE *fp;
};
std::mutex writeErrorsMutex;
std::unordered_map<const FILE *, int> writeErrors;
}

void CHK_NoteWriteError(const FILE *fp, int err)
{
    std::lock_guard<std::mutex> hold(writeErrorsMutex);
    writeErrors.emplace(fp, err ? err : EIO);
}

static int CHK_FirstWriteError(const FILE *fp)
{
    std::lock_guard<std::mutex> hold(writeErrorsMutex);
    auto it = writeErrors.find(fp);
    return it == writeErrors.end() ? 0 : it->second;
}

static ssize_t CHK_SinkWrite(void *cookie, const char *buf, size_t n)
{
    Sink *s = static_cast<Sink *>(cookie);
    size_t done = 0;
    while (done < n) {
        ssize_t w = write(s->fd, buf + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            CHK_NoteWriteError(s->fp, w < 0 ? errno : EIO);
            return -1;
        }
        done += static_cast<size_t>(w);
    }
    return static_cast<ssize_t>(done);
}

static int CHK_SinkClose(void *cookie)
{
    Sink *s = static_cast<Sink *>(cookie);
    int r = close(s->fd);
    {
        std::lock_guard<std::mutex> hold(writeErrorsMutex);
        writeErrors.erase(s->fp);   // the address may be given to another stream
    }
    delete s;
    return r;
}

FILE *CHK_Stream(int fd)
{
    Sink *s = new Sink{fd, nullptr};
    cookie_io_functions_t io = {nullptr, CHK_SinkWrite, nullptr, CHK_SinkClose};
    FILE *fp = fopencookie(s, "w", io);
    if (!fp)
        CHK_NoMemory();
    s->fp = fp;
    setvbuf(fp, nullptr, _IOFBF, 8192);
    return fp;
}

FILE *CHK_Open(const std::string &path, int *fd)
{
    int d = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (d < 0)
        CHK_OpenFailed(path, errno);
    if (fd)
        *fd = d;
    return CHK_Stream(d);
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
    FWRITE_Unlocked(line.data(), 1, line.size(), fp);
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

void CHK_Written(FILE *fp, const char *name, Fatal::To to)
{
    errno = 0;
    bool failed = fflush(fp) != 0;
    int err = errno;
    if (ferror(fp))
        failed = true;
    if (!failed)
        return;
    if (int first = CHK_FirstWriteError(fp))
        err = first;
    FATAL_Throw(err ? err : 1, to, TXT_CANNOT_WRITE, ENC_Out(name));
}
