#include "base/instream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// From the heap, as IN_Close gives it back: a stream per file, freed
// when the file is read.
static InStream *IN_New(int fd)
{
    InStream *s = static_cast<InStream *>(calloc(1, sizeof(InStream)));
    if (!s)
        CHK_NoMemory();
    s->fd = fd;
    s->p = s->end = s->buf;
    return s;
}

InStream *IN_Open(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        CHK_OpenFailed(path, errno);
    // The old platform refused to open a directory as a file.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        CHK_OpenFailed(path, EISDIR);
    }
    return IN_New(fd);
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
    close(s->fd);
    free(s);
}
