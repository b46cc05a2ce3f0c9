/*
 * Decodes and encodes single UTF-8 characters through utf8proc.
 */
#include "platform/text/utf8.hpp"

#include <utf8proc.h>

namespace tuvo {

Utf8Step DecodeUtf8(std::string_view text, std::size_t offset) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + offset);
    utf8proc_int32_t codepoint = -1;
    const utf8proc_ssize_t size =
        utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - offset), &codepoint);
    // Size 1 on failure lets a caller that adds the size move on and try the next byte.
    if (size <= 0 || codepoint < 0) return {-1, 1};
    return {codepoint, static_cast<std::size_t>(size)};
}

void AppendUtf8(std::string& out, std::int32_t codepoint) {
    utf8proc_uint8_t buffer[4];
    const utf8proc_ssize_t size = utf8proc_encode_char(codepoint, buffer);
    // For a number outside 0 to 0x10FFFF the size is 0 and nothing is appended.
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
}

}  // namespace tuvo
