#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tuvo {

// One step through UTF-8 text: the code point that starts at a byte offset, or an invalid byte.
struct Utf8Step {
    std::int32_t codepoint;  // -1 for a byte that does not start a valid sequence
    std::size_t size;        // bytes taken: 1 for an invalid byte

    bool valid() const { return codepoint >= 0; }
};

// Decodes the character at `offset` (which must be inside the text). Overlong forms, surrogates,
// code points above U+10FFFF and truncated sequences are invalid, one byte at a time.
Utf8Step DecodeUtf8(std::string_view text, std::size_t offset = 0);

// The end of the run of printable ASCII characters (U+0020 to U+007E) that starts at `at`: the
// offset of the first other byte, or the size of the text.
std::size_t PrintableAsciiEnd(std::string_view text, std::size_t at);

// Appends the UTF-8 form of a code point; a surrogate or a value beyond U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, std::int32_t codepoint);

}  // namespace tuvo
