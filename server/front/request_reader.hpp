#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "server/front/head_check.hpp"
#include "server/front/http_request.hpp"

namespace tuvo::server {

inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;  // after chunked decoding
// A chunked body with its chunk framing; a sender of many tiny chunks is refused past it.
inline constexpr std::size_t kMaxChunkedBytes = 2 * kMaxBodyBytes;

// The requests of one connection, from the bytes read off it: each head passes HeadCheck, then
// the HTTP parser frames the same bytes and reads the body. Refuses, as soon as the bytes show it
// and before the rest is read, what HeadCheck refuses and
//   400  malformed framing (a bad chunk, trailers after the last chunk)
//   413  a body over kMaxBodyBytes, however it is framed (a length over it before the body
//        comes), or a chunked one over kMaxChunkedBytes with its framing
// A body is framed by Content-Length or chunked encoding whatever the method; without either it
// is empty. Bytes after a request stay for the next one; one empty line before a request line is
// dropped.
class RequestReader {
  public:
    enum class Verdict { kIncomplete, kComplete, kRefused };

    RequestReader();
    ~RequestReader();
    RequestReader(const RequestReader&) = delete;
    RequestReader& operator=(const RequestReader&) = delete;

    // Room for up to `size` bytes from the connection, valid until Commit says how many came.
    std::span<char> Space(std::size_t size);
    Verdict Commit(std::size_t size);
    // Space, copy and Commit.
    Verdict Add(std::string_view bytes);

    // Nothing of the next request has arrived.
    bool Empty() const { return filled_ == 0 && !parsing_; }
    bool HeadComplete() const { return parsing_; }
    bool ExpectsContinue() const { return head_.ExpectsContinue(); }
    int RefusalStatus() const { return status_; }
    const std::string& Method() const { return head_.Method(); }
    const std::string& Target() const { return head_.Target(); }

    // The complete request; the reader starts on the next one (Commit(0) reads what is here).
    HttpRequest TakeRequest();

  private:
    struct Parser;  // the HTTP parser, kept out of this header

    Verdict Read();
    Verdict Refuse(int status);

    std::string_view Filled() const { return {in_.data(), filled_}; }

    std::string in_;          // read and not yet taken by the parser, then room for reads
    std::size_t filled_ = 0;  // of in_
    HeadCheck head_;
    std::unique_ptr<Parser> parser_;
    bool parsing_ = false;  // the head passed; the parser has it
    bool blank_line_skipped_ = false;
    std::size_t framed_ = 0;  // bytes of this request the parser took
    Verdict verdict_ = Verdict::kIncomplete;
    int status_ = 0;
};

}  // namespace tuvo::server
