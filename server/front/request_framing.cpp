/*
 * Finds where one HTTP/1.1 request ends in a growing buffer, or picks the status that refuses it.
 * Scan runs ScanHead until the empty line; the header lines set the fields from which ChooseBody
 * picks a body state, and ScanBody goes on from there. Offsets count from the first byte of the
 * request and pos_ marks what is already framed, so each call must pass the same bytes again, with
 * new ones only at the end. Once the verdict leaves kIncomplete it stays, so one framer serves one
 * request.
 */
#include "server/front/request_framing.hpp"

#include <strings.h>

#include <algorithm>
#include <charconv>

namespace tuvo::server {

namespace {

constexpr std::string_view kCrlf = "\r\n";
// A chunk-size line: hexadecimal digits and perhaps an extension, which nothing here needs.
constexpr std::size_t kMaxChunkLine = 1024;
// Leading zeros count too, so "000000005" is refused; eight digits give at most 4,294,967,295,
// which fits 32 bits.
constexpr int kMaxChunkSizeDigits = 8;

// The sizes must match first: strncasecmp is given a.size() for both views, and neither need end
// in a NUL.
bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Decimal digits only: the library that parses the request after this would read "12x" as 12.
std::optional<std::size_t> ParseLength(std::string_view text) {
    std::size_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // A number too large for size_t sets error, a sign gives no digits at all, and "12x" leaves
    // stop short of end.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

}  // namespace

RequestFramer::Verdict RequestFramer::Scan(std::string_view bytes) {
    if (verdict_ == Verdict::kIncomplete && (head_complete_ || ScanHead(bytes))) ScanBody(bytes);
    return verdict_;
}

void RequestFramer::Refuse(int status) {
    verdict_ = Verdict::kRefused;
    status_ = status;
}

// Line by line, as the HTTP library reads a head: the first line is the request line, and the
// head ends at the first line after it that is only CRLF.
bool RequestFramer::ScanHead(std::string_view bytes) {
    while (verdict_ == Verdict::kIncomplete) {
        const std::size_t newline = bytes.find('\n', pos_);
        const std::size_t line_end = newline == std::string_view::npos ? bytes.size() : newline + 1;
        // line_end counts from the start of the request, so this bounds the whole head, and an
        // unfinished line is measured by what has arrived of it.
        if (line_end > kMaxHeadBytes) {
            Refuse(request_line_read_ ? 431 : 414);
            break;
        }
        if (newline == std::string_view::npos) break;
        const std::string_view line = bytes.substr(pos_, line_end - pos_);
        const std::size_t offset = pos_;
        pos_ = line_end;
        if (!request_line_read_) {
            TakeRequestLine(line);
        } else if (line == kCrlf) {
            head_complete_ = true;
            ChooseBody();
            // False when ChooseBody has refused, so that Scan doesn't go on to the body.
            return verdict_ == Verdict::kIncomplete;
        } else if (++header_lines_ > kMaxHeaderLines) {
            Refuse(431);
        } else if (line.ends_with(kCrlf)) {  // the library skips a line without CR, and so here
            TakeHeader(line.substr(0, line.size() - kCrlf.size()), offset);
        }
    }
    return false;
}

void RequestFramer::TakeRequestLine(std::string_view line) {
    request_line_read_ = true;
    // The clamps turn a missing space into the end of the line, which keeps substr in range; "GET
    // /a HTTP/1.1" gives "GET" and "/a".
    const std::size_t method_end = std::min(line.find(' '), line.size());
    method_ = Trim(line.substr(0, method_end));
    const std::string_view rest = line.substr(std::min(method_end + 1, line.size()));
    target_ = Trim(rest.substr(0, std::min(rest.find(' '), rest.find('\r'))));
}

void RequestFramer::TakeHeader(std::string_view line, std::size_t offset) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = Trim(line.substr(colon + 1));
    if (SameWord(name, "Content-Length")) {
        const auto length = ParseLength(value);
        // A second Content-Length is refused even when it repeats the same value.
        if (!length || content_length_) return Refuse(400);
        content_length_ = length;
    } else if (SameWord(name, "Transfer-Encoding")) {
        if (transfer_encoding_seen_) return Refuse(400);
        transfer_encoding_seen_ = true;
        if (!SameWord(value, "chunked")) return Refuse(501);
        chunked_ = true;
    } else if (SameWord(name, "Content-Encoding")) {
        Refuse(415);
    } else if (SameWord(name, "Expect") && SameWord(value, "100-continue")) {
        // The caller stripped the CRLF from the line; it is added back so that the range covers
        // the line whole.
        expect_continue_ = Range{offset, line.size() + kCrlf.size()};
    }
}

void RequestFramer::ChooseBody() {
    body_start_ = pos_;
    if (chunked_ && content_length_) return Refuse(400);
    // An absent length compares less than any number, so it passes here and ScanBody takes it as
    // 0.
    if (content_length_ > kMaxBodyBytes) return Refuse(413);
    body_ = chunked_ ? Body::kChunkSize : Body::kSized;
}

void RequestFramer::ScanBody(std::string_view bytes) {
    if (body_ == Body::kSized) {
        // With a head of 200 bytes and a length of 50, end is 250; bytes beyond that are left out
        // of the request. The sum can't overflow, as both parts are already limited.
        const std::size_t end = body_start_ + content_length_.value_or(0);
        if (bytes.size() >= end) {
            end_ = end;
            verdict_ = Verdict::kComplete;
        }
        return;
    }
    while (verdict_ == Verdict::kIncomplete && ScanChunks(bytes)) {
        // Counts size lines and CRLFs as well as data. A one-byte chunk takes 6 bytes ("1", CRLF,
        // the byte, CRLF), so the limit of 131,072 is passed on the size line after 21,845 such
        // chunks.
        if (pos_ - body_start_ > kMaxChunkedBytes) Refuse(413);
    }
}

// One step of chunked decoding; false when it needs more bytes.
bool RequestFramer::ScanChunks(std::string_view bytes) {
    const std::string_view rest = bytes.substr(pos_);
    switch (body_) {
        case Body::kChunkSize: {
            const std::size_t newline = rest.find('\n');
            if (newline == std::string_view::npos) {
                if (rest.size() > kMaxChunkLine) Refuse(400);
                return false;
            }
            const std::string_view line = rest.substr(0, newline + 1);
            std::size_t size = 0;
            // One digit more than allowed is read, so that a ninth shows up as too long instead of
            // being cut off. The line ends in a newline, which is no digit, so stop always points
            // at a character inside it. "1A;x" gives 26 and stops at the semicolon.
            const char* digits_end =
                line.data() + std::min<std::size_t>(line.size(), kMaxChunkSizeDigits + 1);
            const auto [stop, error] = std::from_chars(line.data(), digits_end, size, 16);
            if (error != std::errc() || (*stop != ';' && *stop != '\r') ||
                stop - line.data() > kMaxChunkSizeDigits || !line.ends_with(kCrlf)) {
                Refuse(400);
                return false;
            }
            pos_ += line.size();
            // Compared by subtraction, which can't wrap because decoded_ never passes
            // kMaxBodyBytes.
            if (size > kMaxBodyBytes - decoded_) {
                Refuse(413);
                return false;
            }
            decoded_ += size;
            chunk_left_ = size + kCrlf.size();
            body_ = size == 0 ? Body::kLastChunkEnd : Body::kChunkData;
            return true;
        }
        case Body::kChunkData: {
            const std::size_t taken = std::min(chunk_left_, rest.size());
            pos_ += taken;
            chunk_left_ -= taken;
            if (chunk_left_ > 0) return false;
            // Looks back in the whole buffer, since the CR may have come in an earlier call than
            // the LF.
            if (bytes.substr(pos_ - kCrlf.size(), kCrlf.size()) != kCrlf) {
                Refuse(400);
                return false;
            }
            body_ = Body::kChunkSize;
            return true;
        }
        case Body::kLastChunkEnd:
            // The HTTP library takes no trailers: the last chunk is followed by CRLF alone.
            if (rest.size() < kCrlf.size()) return false;
            if (!rest.starts_with(kCrlf)) {
                Refuse(400);
                return false;
            }
            end_ = pos_ + kCrlf.size();
            verdict_ = Verdict::kComplete;
            return false;
        case Body::kSized:
            break;
    }
    return false;
}

}  // namespace tuvo::server
