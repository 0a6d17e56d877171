// The language server's messages on the wire: JSON-RPC, each message a
// header with its Content-Length, a blank line and the JSON text.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

// One message as it came: its JSON text, or a header that makes none.
struct Frame {
    std::string body;
    bool badHeader = false;
};

// Reads the messages of a stream.
class FrameReader {
public:
    explicit FrameReader(int from) : fd(from) {}
    // The messages that the next read of the stream completed, at least
    // one; false at the end of the stream.
    bool Next(std::vector<Frame> &frames);

private:
    int fd;
    std::string buf;
    bool Cut(std::vector<Frame> &frames);
};

// Writes one message whole; false when the stream is gone.
bool WriteFrame(int fd, const std::string &body);
// The same for a message in pieces, written as they stand.
bool WriteFrame(int fd, std::initializer_list<std::string_view> body);

} // namespace lsp
