#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/http_transport.hpp"

namespace tuvo {

// The largest reply body the client keeps. API replies are a few kilobytes and the bound is far
// above any real one; it is there so that a server streaming an endless body cannot make the
// client grow without bound. Past it the request fails as if no reply had come.
inline constexpr std::size_t kMaxReplyBody = std::size_t{64} << 20;  // 64 MiB

// The most bytes the status line and the header lines of a reply (and the trailer lines of a
// chunked body) may take together. The client keeps no header, so this is what bounds a flood.
inline constexpr std::size_t kMaxReplyHeaderBytes = 64 << 10;

// The request's bytes on the wire: request line, Host, the request's headers, Content-Length
// when it carries a body, Connection: close, then the body. nullopt when the target, the server
// or a header holds a byte that would break the framing (a blank in the target, a control
// character, CR or LF anywhere), so that no value can smuggle in a header or a second request.
std::optional<std::string> FrameRequest(const HttpRequest& request);

// Reads one HTTP/1.1 reply from the bytes of a connection as they arrive. The body is framed by
// chunked transfer coding, Content-Length, or the end of the connection; interim (1xx) replies
// are passed over, and 204 and 304 have no body. A header line folded onto the next is read as one
// line; only the fields that frame the body are checked, so a header the client never reads
// cannot fail the reply.
//
// The outcome, from Finish():
// - no reply (nullopt) when the connection ends before the end of the final reply's headers,
//   when the status line or the header section is malformed or longer than kMaxReplyHeaderBytes,
//   or when the body would pass kMaxReplyBody;
// - otherwise the status and the body. A body that breaks off (the connection ends early, or its
//   chunk framing turns into something else) keeps the bytes read before the break.
class HttpReplyReader {
  public:
    // Takes the next bytes of the connection. False once no more are wanted: the reply is
    // complete, or it cannot be read.
    bool Feed(std::string_view bytes);

    // The reply, once the connection has ended or Feed has returned false.
    std::optional<HttpResponse> Finish() &&;

  private:
    enum class Phase {
        StatusLine,
        Headers,
        LengthBody,
        CloseBody,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailers,
        Complete,   // the whole reply has arrived
        BrokenOff,  // the body's framing broke: what was read stands
        Failed,     // no reply
    };

    enum class Line { Partial, Whole, TooLong };

    // The header fields the reader acts on; every other one is passed over.
    enum class Field { Other, ContentLength, TransferEncoding };

    // The next line of `bytes` (its line end removed) once all of it has arrived, within
    // `budget` bytes, which it is then charged against.
    Line TakeLine(std::string_view& bytes, std::size_t& budget, std::string_view& line);
    void OnStatusLine(std::string_view line);
    void OnHeaderLine(std::string_view line);
    void CloseField();  // acts on the header field read last, now that no fold can follow
    void OnHeadersEnd();
    void OnChunkSizeLine(std::string_view line);
    void TakeCountedBody(std::string_view& bytes);
    bool Append(std::string_view bytes);
    std::string TakeBody();
    bool Wanting() const;

    Phase phase_ = Phase::StatusLine;
    std::string line_;  // the part of a line that has arrived so far
    std::size_t headerBudget_ = kMaxReplyHeaderBytes;
    int status_ = 0;        // of the final reply; 0 until its status line is read
    bool interim_ = false;  // the headers being read are those of a 1xx reply
    bool inField_ = false;  // a header line has been read that a folded line may continue
    Field field_ = Field::Other;
    std::string fieldValue_;  // of a Content-Length or Transfer-Encoding field, folds joined
    std::optional<std::size_t> contentLength_;
    bool chunked_ = false;
    bool transferCoded_ = false;
    std::size_t remaining_ = 0;  // of the Content-Length body or of the current chunk
    // The body as it arrives: one piece of the announced length, or pieces of a fixed size when
    // no length was given, joined at the end. Growing one buffer instead would hold the old and
    // the new copy at once, and the allocator keeps the freed ones, so an endless body would take
    // about twice the bound before it is refused.
    std::vector<std::string> pieces_;
    std::size_t bodySize_ = 0;
};

}  // namespace tuvo
