#include "base/report_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "base/encoding.h"
#include "base/per_thread.h"
#include "base/texts.h"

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
    if (failed)
        FATAL_Throw(err ? err : 1, to, TXT_CANNOT_WRITE, ENC_Out(name));
}
