/*
 * Steps through UTF-8 text one character at a time, measures runs of printable ASCII and writes
 * code points back as bytes. Decoding and encoding share one test for scalar values, so a code
 * point decoded here is written back unchanged. Nothing is kept between calls: the caller advances
 * by the returned size, which is at least 1 even for a bad byte.
 */
#include "platform/core/utf8.hpp"

#include <cstring>

#include "platform/core/byte_words.hpp"

namespace tuvo {
namespace {

constexpr Utf8Step kInvalid{-1, 1};

bool IsScalarValue(std::int32_t codepoint) {
    return codepoint >= 0 && codepoint <= 0x10FFFF && !(codepoint >= 0xD800 && codepoint <= 0xDFFF);
}

}  // namespace

std::size_t PrintableAsciiEnd(std::string_view text, std::size_t at) {
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    const auto printableWord = [&](std::size_t from) {
        std::uint64_t bytes = 0;
        std::memcpy(&bytes, text.data() + from, sizeof bytes);
        return byte_words::Unprintable(bytes) == 0;
    };
    // Eight bytes at a time while all of them are printable; the last few as the word that ends
    // the text (it overlaps bytes read already); byte by byte from a word that holds another.
    while (at + kWord <= text.size() && printableWord(at)) at += kWord;
    // With 11 printable bytes from offset 0, the loop stops at 8 and the word at 3 to 10 settles
    // the rest.
    if (at + kWord > text.size() && at < text.size() && text.size() >= kWord &&
        printableWord(text.size() - kWord)) {
        return text.size();
    }
    while (at < text.size() && text[at] >= 0x20 && text[at] < 0x7f) ++at;
    return at;
}

Utf8Step DecodeUtf8(std::string_view text, std::size_t offset) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t size = 0;
    std::int32_t minimum = 0;
    std::int32_t codepoint = 0;
    // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 upward only values beyond U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2, minimum = 0x80, codepoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3, minimum = 0x800, codepoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4, minimum = 0x10000, codepoint = lead & 0x07;
    } else {
        return kInvalid;
    }
    // Must come before the loop, which reads the continuation bytes without a bounds check.
    if (text.size() - offset < size) return kInvalid;
    for (std::size_t i = 1; i < size; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return kInvalid;
        codepoint = (codepoint << 6) | (byte(i) & 0x3F);
    }
    // E0 80 AF gives 0x2F, below the minimum 0x800; ED A0 80 gives the surrogate 0xD800.
    if (codepoint < minimum || !IsScalarValue(codepoint)) return kInvalid;
    return {codepoint, size};
}

void AppendUtf8(std::string& out, std::int32_t codepoint) {
    if (!IsScalarValue(codepoint)) codepoint = 0xFFFD;
    const auto put = [&](std::int32_t bits) { out += static_cast<char>(bits); };
    if (codepoint < 0x80) {
        put(codepoint);
    } else if (codepoint < 0x800) {
        put(0xC0 | (codepoint >> 6));
        put(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x10000) {
        // U+20AC becomes E2 82 AC.
        put(0xE0 | (codepoint >> 12));
        put(0x80 | ((codepoint >> 6) & 0x3F));
        put(0x80 | (codepoint & 0x3F));
    } else {
        put(0xF0 | (codepoint >> 18));
        put(0x80 | ((codepoint >> 12) & 0x3F));
        put(0x80 | ((codepoint >> 6) & 0x3F));
        put(0x80 | (codepoint & 0x3F));
    }
}

}  // namespace tuvo
