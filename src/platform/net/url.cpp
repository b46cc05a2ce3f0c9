/*
 * Builds URL text byte by byte, so a UTF-8 character becomes one escape per byte.
 * JoinRequestTarget keeps URL syntax and existing escapes and can refuse its input, while
 * PercentEncodeUnreserved treats its input as plain data and accepts any byte. Both write their
 * escapes through AppendEscape.
 */
#include "platform/net/url.hpp"

namespace tuvo {
namespace {

// ASCII only, whatever the locale says.
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(unsigned char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsUnreserved(unsigned char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Characters a path or query may hold as they are (RFC 3986 pchar, "/" and "?"; "%" is checked
// separately).
bool MayStayAsIs(unsigned char c) {
    return c < 0x80 && (IsUnreserved(c) ||
                        std::string_view("!$&'()*+,;=:@/?").find(c) != std::string_view::npos);
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// The high half of the byte comes first: a blank, 0x20, gives "%20". The byte must be unsigned, or
// the shift could yield a negative index.
void AppendEscape(std::string& out, unsigned char c) {
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    out += '%';
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 0x0F];
}

bool StartsValidEscape(std::string_view text, std::size_t percent) {
    return percent + 2 < text.size() && IsHexDigit(static_cast<unsigned char>(text[percent + 1])) &&
           IsHexDigit(static_cast<unsigned char>(text[percent + 2]));
}

}  // namespace

std::optional<std::string> JoinRequestTarget(std::string_view basePath, std::string_view path) {
    std::string joined(basePath);
    joined += path;
    // No slash is added at the seam: "/api" and "v1" give "/apiv1". Cutting at "#" before the loop
    // means bytes in the fragment cannot cause a refusal.
    const std::string_view url = std::string_view(joined).substr(0, joined.find('#'));
    std::string target;
    target.reserve(url.size());
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (IsControl(c)) return std::nullopt;
        if (c == '%') {
            if (!StartsValidEscape(url, i)) return std::nullopt;
            target += c;
        } else if (MayStayAsIs(c)) {
            target += c;
        } else {
            AppendEscape(target, c);
        }
    }
    return target;
}

// A "%" is escaped too, so "a%20" becomes "a%2520"; encode a piece of text just once.
std::string PercentEncodeUnreserved(std::string_view text) {
    std::string encoded;
    encoded.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            encoded += ch;
        } else {
            AppendEscape(encoded, c);
        }
    }
    return encoded;
}

}  // namespace tuvo
