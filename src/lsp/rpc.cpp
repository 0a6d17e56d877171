/*
 * Turns a byte stream into messages and messages back into bytes, each framed by a Content-Length
 * header. Next reads chunks into a buffer that outlives the call, and Cut takes whole frames off
 * its front, so a message split over several reads is kept until its rest arrives. WriteFrame
 * gathers header and pieces into one list and repeats writev until all of it is taken.
 */
#include "lsp/rpc.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <strings.h>
#include <sys/uio.h>
#include <unistd.h>

namespace lsp {

// A message larger than this is taken for a broken header.
constexpr size_t FRAME_MAX = size_t(1) << 30;

// Cuts every whole message out of the buffer.  A header block without a
// usable Content-Length is dropped as one bad message: the next block
// may be good again.
bool FrameReader::Cut(std::vector<Frame> &frames)
{
    size_t before = frames.size();
    for (;;) {
        size_t end = buf.find("\r\n\r\n");
        if (end == std::string::npos)
            break;
        long long length = -1;
        for (size_t at = 0; at < end;) {
            size_t eol = buf.find("\r\n", at);
            std::string line = buf.substr(at, eol - at);
            const char key[] = "content-length:";
            if (strncasecmp(line.c_str(), key, sizeof key - 1) == 0) {
                char *stop;
                length = strtoll(line.c_str() + sizeof key - 1, &stop, 10);
                // "12x" is refused here; a number too large for long long comes back as its
                // maximum and fails the FRAME_MAX test below.
                if (*stop && *stop != ' ')
                    length = -1;
            }
            at = eol + 2;
        }
        if (length < 0 || static_cast<unsigned long long>(length) > FRAME_MAX) {
            buf.erase(0, end + 4);
            frames.push_back({"", true});
            continue;
        }
        size_t n = static_cast<size_t>(length);
        // The header stays in the buffer and is parsed again after the next read: "Content-Length:
        // 12" alone needs 18 + 4 + 12 = 34 bytes.
        if (buf.size() < end + 4 + n)
            break;
        frames.push_back({buf.substr(end + 4, n), false});
        buf.erase(0, end + 4 + n);
    }
    return frames.size() > before;
}

bool FrameReader::Next(std::vector<Frame> &frames)
{
    frames.clear();
    char chunk[65536];
    while (!Cut(frames)) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // End of stream and read errors end alike; an incomplete message is dropped.
        if (n <= 0)
            return false;
        buf.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

bool WriteFrame(int fd, const std::string &body) { return WriteFrame(fd, {std::string_view(body)}); }

bool WriteFrame(int fd, std::initializer_list<std::string_view> body)
{
    size_t size = 0;
    for (std::string_view part : body)
        size += part.size();
    std::string head = "Content-Length: " + std::to_string(size) + "\r\n\r\n";
    std::vector<iovec> left = {{head.data(), head.size()}};
    // Empty pieces are left out: writev would return 0 for one left alone at the end, which counts
    // as failure below.
    for (std::string_view part : body)
        if (!part.empty())
            left.push_back({const_cast<char *>(part.data()), part.size()});
    // What a write took is cut from the front; the rest goes again.
    for (size_t first = 0; first < left.size();) {
        ssize_t n = writev(fd, left.data() + first, static_cast<int>(std::min<size_t>(left.size() - first, IOV_MAX)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // With pieces of 20 and 50 bytes and 30 written, the first is passed and the second keeps
        // its last 40.
        for (size_t took = static_cast<size_t>(n); took > 0;) {
            size_t k = std::min(took, left[first].iov_len);
            left[first].iov_base = static_cast<char *>(left[first].iov_base) + k;
            left[first].iov_len -= k;
            took -= k;
            if (left[first].iov_len == 0)
                first++;
        }
    }
    return true;
}

} // namespace lsp
