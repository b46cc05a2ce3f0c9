#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Tests on eight bytes at once, for scans that step over runs of ordinary bytes a word at a time.
// Each test gives a mask whose lowest set bit is the high bit of the first byte it flags (borrows
// and carries run only toward later bytes, so the bytes after that one may be flagged wrongly).
namespace tuvo::byte_words {

static_assert(std::endian::native == std::endian::little, "the text's first byte is the lowest");

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = kEveryByte * 0x80;

// Flags the bytes outside 0x20 to 0x7E: below 0x20 (subtracting 0x20 borrows into its high bit),
// at 0x7F (adding one carries into it) or from 0x80 up (has it already).
constexpr std::uint64_t Unprintable(std::uint64_t bytes) {
    return ((bytes - kEveryByte * 0x20) | (bytes + kEveryByte) | bytes) & kHighBits;
}

// Flags the bytes equal to `byte`: XOR-ed with it, only they borrow from their high bit when one
// is subtracted without having the bit set before.
constexpr std::uint64_t Equal(std::uint64_t bytes, unsigned char byte) {
    const std::uint64_t x = bytes ^ (kEveryByte * byte);
    return (x - kEveryByte) & ~x & kHighBits;
}

// The offset of the first byte from `at` on that `flags` flags, or the size of the text.
template <class Flags>
std::size_t FindFlagged(std::string_view text, std::size_t at, Flags flags) {
    const auto firstFlagged = [&](std::size_t from, std::size_t count) -> std::size_t {
        std::uint64_t bytes = 0;  // past the text's end, zeros; flagged or not, they come last
        std::memcpy(&bytes, text.data() + from, count);
        const std::uint64_t flagged = flags(bytes);
        return flagged ? from + static_cast<std::size_t>(std::countr_zero(flagged)) / 8
                       : from + sizeof bytes;
    };
    for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
        const std::size_t found = firstFlagged(at, sizeof(std::uint64_t));
        if (found < at + sizeof(std::uint64_t)) return found;
    }
    if (at >= text.size()) return text.size();
    const std::size_t found = firstFlagged(at, text.size() - at);
    return found < text.size() ? found : text.size();
}

}  // namespace tuvo::byte_words
