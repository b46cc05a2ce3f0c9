/*
 * Builds the bytes of an HTTP/1.1 request and reads the reply from whatever pieces the connection
 * delivers. On the reply side, Feed runs a state machine over phase_: lines are cut by TakeLine
 * and passed to a handler that picks the next phase, while body bytes go through Append into
 * pieces_. The phase, the partial line and the remaining count survive between calls, so the input
 * may be split at any byte. Finish comes last and moves the body out.
 */
#include "platform/net/http_framing.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>

namespace tuvo {
namespace {

// A chunk-size line: the size in hexadecimal and any chunk extensions.
constexpr std::size_t kMaxChunkSizeLine = 1024;

// The size of the pieces a body of no announced length is kept in.
constexpr std::size_t kBodyPiece = std::size_t{1} << 20;

// The cast matters where char is signed: a byte such as 0xC3 would be negative, thus below 0x20,
// and UTF-8 text would count as control characters.
bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// The characters of a header name (RFC 9110 "token").
bool IsTokenCharacter(char c) {
    constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           kMarks.find(c) != std::string_view::npos;
}

// The empty check is needed because all_of is true for an empty range.
bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenCharacter);
}

// Tab is the one control character let through; an empty value passes too.
bool IsHeaderValue(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return IsControl(c) && c != '\t'; });
}

// Request targets and host names are sent as they are: no blank, no control character.
bool IsPlainWord(std::string_view text) {
    return !text.empty() &&
           std::none_of(text.begin(), text.end(), [](char c) { return c == ' ' || IsControl(c); });
}

// Folds ASCII letters only, whatever the locale. The sizes are compared first, so std::equal
// cannot run past the end of b.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Text of blanks alone gives an empty view; without the early return, substr would throw on npos.
std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// TooLarge is kept apart from Malformed because OnChunkSizeLine fails the reply on the first but
// keeps the body read so far on the second.
enum class Number { Valid, Malformed, TooLarge };

// All of `text` as an unsigned number in the base; anything but digits is malformed.
Number ParseNumber(std::string_view text, int base, std::uint64_t& value) {
    if (text.empty()) return Number::Malformed;
    // from_chars skips no blanks and takes no plus sign or 0x prefix. "12a" in base 10 stops at
    // the "a", so the end check below refuses it.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error == std::errc::result_out_of_range) return Number::TooLarge;
    if (error != std::errc() || end != text.data() + text.size()) return Number::Malformed;
    return Number::Valid;
}

// "HTTP/1.x 200 OK": the status, or 0 when the line is no status line.
int ParseStatusLine(std::string_view line) {
    constexpr std::string_view kVersion = "HTTP/1.";
    // The 5 covers the minor version, a blank and three status digits, so the indexing below stays
    // in range; "HTTP/1.1 200" without a reason just fits.
    if (!line.starts_with(kVersion) || line.size() < kVersion.size() + 5) return 0;
    const std::string_view rest = line.substr(kVersion.size());
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!isDigit(rest[0]) || rest[1] != ' ') return 0;
    const std::string_view code = rest.substr(2, 3);
    // Refusing a leading 0 keeps 0 free as the failure result.
    if (!std::all_of(code.begin(), code.end(), isDigit) || code[0] == '0') return 0;
    if (rest.size() > 5 && rest[5] != ' ') return 0;
    return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

// Whether the last transfer coding of a Transfer-Encoding list is "chunked".
bool EndsChunked(std::string_view codings) {
    // Only the part after the last comma counts: "gzip, chunked" is chunked, "chunked, gzip" is
    // not.
    const std::size_t comma = codings.rfind(',');
    const std::string_view last =
        comma == std::string_view::npos ? codings : codings.substr(comma + 1);
    return EqualsIgnoringCase(TrimBlanks(last), "chunked");
}

}  // namespace

std::optional<std::string> FrameRequest(const HttpRequest& request) {
    if (!request.target.starts_with('/') || !IsPlainWord(request.target) ||
        !IsPlainWord(request.server)) {
        return std::nullopt;
    }
    std::string wire;
    wire.append(MethodName(request.method))
        .append(" ")
        .append(request.target)
        .append(" HTTP/1.1\r\nHost: ")
        .append(request.server)
        .append("\r\n");
    for (const auto& [name, value] : request.headers) {
        if (!IsToken(name) || !IsHeaderValue(value)) return std::nullopt;
        wire.append(name).append(": ").append(value).append("\r\n");
    }
    // A body that is present but empty still announces "Content-Length: 0"; an absent one sends no
    // such field.
    if (request.body) {
        wire.append("Content-Length: ").append(std::to_string(request.body->size())).append("\r\n");
    }
    wire.append("Connection: close\r\n\r\n");
    if (request.body) wire.append(*request.body);
    return wire;
}

// Each pass uses up input or moves to an end phase, so the loop finishes. Bytes after the end of
// the reply are left unread.
bool HttpReplyReader::Feed(std::string_view bytes) {
    while (!bytes.empty() && Wanting()) {
        std::string_view line;
        switch (phase_) {
            case Phase::StatusLine:
            case Phase::Headers:
            case Phase::Trailers:
                // headerBudget_ is never refilled, so interim replies, final headers and trailers
                // all draw on one allowance, and an endless run of 1xx replies ends in Failed.
                switch (TakeLine(bytes, headerBudget_, line)) {
                    case Line::Partial:
                        break;
                    case Line::TooLong:
                        phase_ = Phase::Failed;
                        break;
                    case Line::Whole:
                        if (phase_ == Phase::StatusLine) {
                            OnStatusLine(line);
                        } else if (phase_ == Phase::Headers) {
                            OnHeaderLine(line);
                        } else if (line.empty()) {
                            phase_ = Phase::Complete;  // trailer lines are read and dropped
                        }
                        // The line may be a view into line_, so clearing has to wait until the
                        // handler is done with it.
                        line_.clear();
                        break;
                }
                break;
            case Phase::ChunkSize:
            case Phase::ChunkEnd: {
                // The budget is new on each pass, yet a line split over several calls stays
                // bounded, since TakeLine also counts what line_ holds.
                std::size_t budget = kMaxChunkSizeLine;
                switch (TakeLine(bytes, budget, line)) {
                    case Line::Partial:
                        break;
                    case Line::TooLong:
                        phase_ = Phase::BrokenOff;
                        break;
                    case Line::Whole:
                        if (phase_ == Phase::ChunkSize) {
                            OnChunkSizeLine(line);
                        } else {
                            // Only a bare line end may follow a chunk's data; anything else means
                            // the framing is lost.
                            phase_ = line.empty() ? Phase::ChunkSize : Phase::BrokenOff;
                        }
                        line_.clear();
                        break;
                }
                break;
            }
            case Phase::LengthBody:
            case Phase::ChunkData:
                TakeCountedBody(bytes);
                break;
            case Phase::CloseBody:
                if (Append(bytes)) bytes = {};
                break;
            case Phase::Complete:
            case Phase::BrokenOff:
            case Phase::Failed:
                break;
        }
    }
    return Wanting();
}

// An incomplete body is returned like a whole one, with nothing in the response to tell them
// apart.
std::optional<HttpResponse> HttpReplyReader::Finish() && {
    // A reply is only as good as its headers: cut off among them, it says nothing for sure.
    if (phase_ == Phase::Failed || phase_ == Phase::StatusLine || phase_ == Phase::Headers) {
        return std::nullopt;
    }
    return HttpResponse{.status = status_, .body = TakeBody()};
}

bool HttpReplyReader::Wanting() const {
    return phase_ != Phase::Complete && phase_ != Phase::BrokenOff && phase_ != Phase::Failed;
}

// Given "HTTP/1.1 2" and then "00 OK\r\nX", the first call stores 10 bytes and returns Partial;
// the second takes 7 more, charges 17 to the budget and leaves "X" in bytes.
HttpReplyReader::Line HttpReplyReader::TakeLine(std::string_view& bytes, std::size_t& budget,
                                                std::string_view& line) {
    const std::size_t end = bytes.find('\n');
    const std::size_t taken = end == std::string_view::npos ? bytes.size() : end + 1;
    // Checked before anything is stored, so line_ cannot outgrow the budget.
    if (line_.size() + taken > budget) return Line::TooLong;
    if (end == std::string_view::npos) {
        line_.append(bytes);
        bytes = {};
        return Line::Partial;
    }
    budget -= line_.size() + taken;
    if (line_.empty()) {
        line = bytes.substr(0, end);  // the whole line arrived at once: no copy
    } else {
        line_.append(bytes.substr(0, end));
        line = line_;
    }
    bytes.remove_prefix(taken);
    // Done after joining, because the CR and the LF may arrive in different pieces. A line ended
    // by LF alone is accepted as well.
    if (line.ends_with('\r')) line.remove_suffix(1);
    return Line::Whole;
}

void HttpReplyReader::OnStatusLine(std::string_view line) {
    const int status = ParseStatusLine(line);
    if (status == 0) {
        phase_ = Phase::Failed;
        return;
    }
    interim_ = status < 200;
    if (!interim_) status_ = status;
    phase_ = Phase::Headers;
}

void HttpReplyReader::OnHeaderLine(std::string_view line) {
    // A line that starts with a blank continues the header line before it (an obsolete fold,
    // read as one space).
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        // A fold directly after the status line has no field to continue.
        if (!inField_) {
            phase_ = Phase::Failed;
        } else if (field_ != Field::Other) {
            fieldValue_.append(" ").append(TrimBlanks(line));
        }
        return;
    }
    // The field before this line must be settled first: the code below overwrites field_ and
    // fieldValue_, and OnHeadersEnd needs the last field's result.
    CloseField();
    if (phase_ == Phase::Failed) return;
    if (line.empty()) {
        OnHeadersEnd();
        return;
    }
    const std::size_t colon = line.find(':');
    const std::string_view name = line.substr(0, colon);
    // A blank before the colon makes the name no token: such a line is refused, not guessed at.
    if (colon == std::string_view::npos || !IsToken(name)) {
        phase_ = Phase::Failed;
        return;
    }
    inField_ = true;
    // Fields of an interim reply count as Other, so they cannot frame the final reply's body.
    field_ = interim_                                        ? Field::Other
             : EqualsIgnoringCase(name, "Content-Length")    ? Field::ContentLength
             : EqualsIgnoringCase(name, "Transfer-Encoding") ? Field::TransferEncoding
                                                             : Field::Other;
    // Only the fields that frame the body are kept; the others cannot fail the reply.
    if (field_ != Field::Other) fieldValue_.assign(TrimBlanks(line.substr(colon + 1)));
}

void HttpReplyReader::CloseField() {
    const Field field = std::exchange(field_, Field::Other);
    inField_ = false;
    if (field == Field::Other) return;
    const std::string_view value = TrimBlanks(fieldValue_);
    if (!IsHeaderValue(value)) {
        phase_ = Phase::Failed;
    } else if (field == Field::ContentLength) {
        std::uint64_t length = 0;
        const Number parsed = ParseNumber(value, 10, length);
        // Repeated lengths are accepted only when equal. The bound is checked here, before the
        // length is narrowed to size_t and used to reserve memory.
        if (parsed != Number::Valid || length > kMaxReplyBody ||
            (contentLength_ && *contentLength_ != length)) {
            phase_ = Phase::Failed;
            return;
        }
        contentLength_ = static_cast<std::size_t>(length);
    } else {
        transferCoded_ = true;
        // With several Transfer-Encoding fields the last one decides, as if they were one joined
        // list.
        chunked_ = EndsChunked(value);
    }
}

void HttpReplyReader::OnHeadersEnd() {
    if (interim_) {
        // The final reply follows on the same connection, so reading starts over at a status line.
        interim_ = false;
        phase_ = Phase::StatusLine;
        return;
    }
    // The order matters: 204 and 304 end here whatever length they announce, and a transfer coding
    // outranks Content-Length.
    if (status_ == 204 || status_ == 304) {
        phase_ = Phase::Complete;
    } else if (chunked_) {
        phase_ = Phase::ChunkSize;
    } else if (transferCoded_ || !contentLength_) {
        phase_ = Phase::CloseBody;  // a coding other than chunked is framed by the end
    } else {
        remaining_ = *contentLength_;
        // Reserving the full length lets Append fill a single piece, which TakeBody then moves out
        // without copying.
        pieces_.emplace_back().reserve(remaining_);
        // A zero length must complete at once, or the reader would go on wanting bytes.
        phase_ = remaining_ == 0 ? Phase::Complete : Phase::LengthBody;
    }
}

void HttpReplyReader::OnChunkSizeLine(std::string_view line) {
    std::uint64_t size = 0;
    // Without a ';' find gives npos and the whole line is parsed. "1A;x=y" gives 26.
    switch (ParseNumber(TrimBlanks(line.substr(0, line.find(';'))), 16, size)) {
        case Number::Malformed:
            phase_ = Phase::BrokenOff;
            return;
        case Number::TooLarge:
            phase_ = Phase::Failed;
            return;
        case Number::Valid:
            break;
    }
    // Subtracting cannot wrap, as bodySize_ stays within the bound; adding a huge size to
    // bodySize_ could.
    if (size > kMaxReplyBody - bodySize_) {
        phase_ = Phase::Failed;
    } else if (size == 0) {
        phase_ = Phase::Trailers;
    } else {
        remaining_ = static_cast<std::size_t>(size);
        phase_ = Phase::ChunkData;
    }
}

void HttpReplyReader::TakeCountedBody(std::string_view& bytes) {
    const std::size_t length = std::min(remaining_, bytes.size());
    Append(bytes.substr(0, length));  // within the bound: the count was checked against it
    bytes.remove_prefix(length);
    remaining_ -= length;
    // A chunk's data is followed by a line end still to be read; a Content-Length body is not.
    if (remaining_ == 0) phase_ = phase_ == Phase::ChunkData ? Phase::ChunkEnd : Phase::Complete;
}

bool HttpReplyReader::Append(std::string_view bytes) {
    if (bytes.size() > kMaxReplyBody - bodySize_) {
        phase_ = Phase::Failed;
        return false;
    }
    bodySize_ += bytes.size();
    while (!bytes.empty()) {
        // Pieces are filled just to their capacity and never regrown, so stored bytes are not
        // copied again until TakeBody joins them.
        if (pieces_.empty() || pieces_.back().size() == pieces_.back().capacity()) {
            pieces_.emplace_back().reserve(kBodyPiece);
        }
        std::string& piece = pieces_.back();
        const std::size_t length = std::min(bytes.size(), piece.capacity() - piece.size());
        piece.append(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    return true;
}

std::string HttpReplyReader::TakeBody() {
    if (pieces_.size() == 1) return std::move(pieces_.front());
    std::string body;
    body.reserve(bodySize_);
    for (std::string& piece : pieces_) {
        body.append(piece);
        // Swapping with an empty string releases the piece's memory right after its copy; clear()
        // would normally keep the capacity.
        std::string().swap(piece);
    }
    return body;
}

}  // namespace tuvo
