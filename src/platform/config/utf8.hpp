#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tuvo {

// The first UTF-8 sequence of a non-empty text: its code point and length, or no code point (and
// length 1) when the first byte does not start a valid shortest-form sequence.
struct Utf8Sequence {
    std::optional<char32_t> codePoint;
    std::size_t length;
};
Utf8Sequence DecodeUtf8(std::string_view text);

// Appends the UTF-8 form of a Unicode scalar value; anything else becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace tuvo
