/*
 * Checks the head of one request in a buffer that may arrive in pieces, and stops at the first
 * line that decides a refusal. Scan cuts the buffer into lines and passes the first to
 * TakeRequestLine, later ones to TakeHeader and the empty one to Finish. These answer only through
 * verdict_ and status_, which the loop tests before the next line. Headers whose absence or
 * combination matters are counted as they pass and judged at the end. Progress is kept as offsets,
 * so the buffer may move between calls.
 */
#include "server/front/head_check.hpp"

#include <algorithm>

#include "server/front/http_request.hpp"

namespace tuvo::server {

namespace {

constexpr std::string_view kCrlf = "\r\n";

bool IsTokenChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

// Visible characters and any byte above ASCII; `blanks` lets space and tab through too.
bool IsText(std::string_view text, bool blanks) {
    return std::all_of(text.begin(), text.end(), [blanks](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the comparison
        // below.
        const auto byte = static_cast<unsigned char>(c);
        return (byte > 0x20 && byte != 0x7f) || (blanks && (c == ' ' || c == '\t'));
    });
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsDecimal(std::string_view text) {
    // all_of is true for empty text, hence the separate test. No number is computed, so a digit
    // run of any length passes.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void HeadCheck::Refuse(int status) {
    verdict_ = Verdict::kRefused;
    status_ = status;
}

HeadCheck::Verdict HeadCheck::Scan(std::string_view bytes) {
    while (verdict_ == Verdict::kIncomplete) {
        // A line that arrives in pieces is searched from where the last search ended.
        const std::size_t newline = bytes.find('\n', std::max(pos_, searched_));
        const std::size_t line_end = newline == std::string_view::npos ? bytes.size() : newline + 1;
        // Without a newline, line_end is all that has arrived, so an endless line is refused at
        // byte 16385; exactly 16384 still pass.
        if (line_end > kMaxHeadBytes) {
            Refuse(request_line_read_ ? 431 : 414);
            break;
        }
        if (newline == std::string_view::npos) {
            searched_ = bytes.size();
            break;
        }
        std::string_view line = bytes.substr(pos_, line_end - pos_);
        pos_ = line_end;
        // A CR elsewhere in the line stays in it and fails the later text, token or version
        // checks.
        if (!line.ends_with(kCrlf)) {
            Refuse(400);
            break;
        }
        line.remove_suffix(kCrlf.size());
        if (!request_line_read_) {
            TakeRequestLine(line);
        } else if (line.empty()) {
            Finish();
        } else if (++header_lines_ > kMaxHeaderLines) {
            Refuse(431);
        } else {
            TakeHeader(line);
        }
    }
    return verdict_;
}

// METHOD SP target SP HTTP/1.x, with single spaces.
void HeadCheck::TakeRequestLine(std::string_view line) {
    request_line_read_ = true;
    // Clamping turns a missing space into empty later words, where substr past the end would
    // throw. "GET /a" leaves the version empty; a doubled space after the method leaves the target
    // empty. Both give 400.
    const std::size_t method_end = std::min(line.find(' '), line.size());
    method_ = line.substr(0, method_end);
    const std::string_view rest = line.substr(std::min(method_end + 1, line.size()));
    const std::size_t target_end = std::min(rest.find(' '), rest.size());
    target_ = rest.substr(0, target_end);
    const std::string_view version = rest.substr(std::min(target_end + 1, rest.size()));
    const bool known_version = version == "HTTP/1.1" || version == "HTTP/1.0";
    if (!IsToken(method_) || target_.empty() || !IsText(target_, false) || !known_version) {
        return Refuse(400);
    }
    needs_host_ = version == "HTTP/1.1";
}

void HeadCheck::TakeHeader(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return Refuse(400);
    const std::string_view name = line.substr(0, colon);
    const std::string_view raw_value = line.substr(colon + 1);
    // A line that starts with a blank continues the previous one (obsolete folding), and a name
    // with a blank before the colon is read by some parsers as another header: both refused.
    if (!IsToken(name) || !IsText(raw_value, true)) return Refuse(400);
    const std::string_view value = Trim(raw_value);
    if (EqualsIgnoringCase(name, "Host")) {
        ++hosts_;
    } else if (EqualsIgnoringCase(name, "Content-Length")) {
        // A repeat is refused even when both values agree.
        if (++content_lengths_ > 1 || !IsDecimal(value)) Refuse(400);
    } else if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
        if (++transfer_encodings_ > 1) return Refuse(400);
        // The whole value is compared, so "gzip, chunked" also gets 501.
        if (!EqualsIgnoringCase(value, "chunked")) Refuse(501);
    } else if (EqualsIgnoringCase(name, "Content-Encoding")) {
        Refuse(415);
    } else if (EqualsIgnoringCase(name, "Expect") && EqualsIgnoringCase(value, "100-continue")) {
        expects_continue_ = true;
    }
}

void HeadCheck::Finish() {
    // HTTP/1.0 may leave Host out, but two are refused in either version.
    const bool host_wrong = hosts_ > 1 || (needs_host_ && hosts_ == 0);
    if (host_wrong || (content_lengths_ > 0 && transfer_encodings_ > 0)) return Refuse(400);
    verdict_ = Verdict::kComplete;
}

}  // namespace tuvo::server
