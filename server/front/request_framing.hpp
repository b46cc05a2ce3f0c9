#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tuvo::server {

// Limits on one request, applied while it arrives.
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;  // after chunked decoding
inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;  // request line and headers
inline constexpr std::size_t kMaxHeaderLines = 100;
// A chunked body with its chunk framing; a sender of many tiny chunks is refused past it.
inline constexpr std::size_t kMaxChunkedBytes = 2 * kMaxBodyBytes;

// Where one HTTP/1.1 request ends in the bytes read so far from a connection, and whether it
// is refused: as soon as the bytes show that it breaks a limit, before the rest is read.
//   400  malformed framing: a bad or repeated Content-Length or Transfer-Encoding, both of them,
//        a bad chunk, trailers after the last chunk
//   413  a body over kMaxBodyBytes, however it is framed (or a chunked one over kMaxChunkedBytes)
//   414  no end of the request line within kMaxHeadBytes
//   415  any Content-Encoding: the API takes plain JSON, and a packed body could unpack to
//        any size
//   431  a head over kMaxHeadBytes or over kMaxHeaderLines header lines
//   501  a Transfer-Encoding other than chunked
// A body is framed by Content-Length or chunked encoding whatever the method; without either
// it is empty. Scan picks up where the previous call stopped, so a request that arrives a byte
// at a time costs no more to frame than one that arrives whole.
class RequestFramer {
  public:
    enum class Verdict { kIncomplete, kComplete, kRefused };
    struct Range {
        std::size_t offset = 0;
        std::size_t length = 0;
    };

    // `bytes` starts with this request and holds everything read since; it only grows between
    // calls.
    Verdict Scan(std::string_view bytes);

    std::size_t Length() const { return end_; }    // of a complete request
    int RefusalStatus() const { return status_; }  // of a refused one
    bool HeadComplete() const { return head_complete_; }
    // The request line's first two words, once it has arrived (for the log of a refusal).
    const std::string& Method() const { return method_; }
    const std::string& Target() const { return target_; }
    // The header line "Expect: 100-continue", when the head has one.
    const std::optional<Range>& ExpectContinue() const { return expect_continue_; }

  private:
    enum class Body { kSized, kChunkSize, kChunkData, kLastChunkEnd };

    bool ScanHead(std::string_view bytes);
    void TakeRequestLine(std::string_view line);
    void TakeHeader(std::string_view line, std::size_t offset);
    void ChooseBody();
    void ScanBody(std::string_view bytes);
    bool ScanChunks(std::string_view bytes);
    void Refuse(int status);

    Verdict verdict_ = Verdict::kIncomplete;
    int status_ = 0;
    std::size_t pos_ = 0;  // bytes before it are framed
    std::size_t header_lines_ = 0;
    bool request_line_read_ = false;
    bool head_complete_ = false;
    std::string method_;
    std::string target_;
    std::optional<std::size_t> content_length_;
    bool chunked_ = false;
    bool transfer_encoding_seen_ = false;
    std::optional<Range> expect_continue_;
    Body body_ = Body::kSized;
    std::size_t body_start_ = 0;
    std::size_t decoded_ = 0;     // chunk data so far
    std::size_t chunk_left_ = 0;  // of the current chunk's data and its CRLF
    std::size_t end_ = 0;
};

}  // namespace tuvo::server
