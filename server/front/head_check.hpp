#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tuvo::server {

inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;  // request line and headers
inline constexpr std::size_t kMaxHeaderLines = 100;

// Reads the head of one request line by line, exactly as it arrived, before the HTTP parser
// frames the same bytes; it refuses what the parser would let through and what the service takes
// no part in, as soon as the line that shows it is in:
//   400  a line that does not end in CRLF (a bare LF or CR), a NUL or other control character,
//        a header name that is not a token (whitespace before the colon), a folded line, a
//        malformed request line; a repeated or non-decimal Content-Length, a repeated
//        Transfer-Encoding, both of them; an HTTP/1.1 request without one Host
//   414  no end of the request line within kMaxHeadBytes
//   415  any Content-Encoding: the API takes plain JSON, and a packed body could unpack to any size
//   431  a head over kMaxHeadBytes or with more than kMaxHeaderLines header lines
//   501  a Transfer-Encoding other than chunked
class HeadCheck {
  public:
    enum class Verdict { kIncomplete, kComplete, kRefused };

    // `bytes` starts with the head and only grows between calls; each line is read once.
    Verdict Scan(std::string_view bytes);

    int RefusalStatus() const { return status_; }
    // Of a complete head, with the empty line that ends it.
    std::size_t Length() const { return pos_; }
    // The request line's first two words, once it has arrived (for the log of a refusal).
    const std::string& Method() const { return method_; }
    const std::string& Target() const { return target_; }
    bool ExpectsContinue() const { return expects_continue_; }
    std::size_t HeaderLines() const { return header_lines_; }

  private:
    void TakeRequestLine(std::string_view line);
    void TakeHeader(std::string_view line);
    void Finish();
    void Refuse(int status);

    Verdict verdict_ = Verdict::kIncomplete;
    int status_ = 0;
    std::size_t pos_ = 0;       // bytes before it are checked
    std::size_t searched_ = 0;  // bytes before it hold no line end after pos_
    std::size_t header_lines_ = 0;
    bool request_line_read_ = false;
    std::string method_;
    std::string target_;
    bool needs_host_ = false;
    int hosts_ = 0;
    int content_lengths_ = 0;
    int transfer_encodings_ = 0;
    bool expects_continue_ = false;
};

}  // namespace tuvo::server
