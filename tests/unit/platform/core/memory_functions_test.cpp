// The C library's memory functions, which the static Linux program takes from another C library
// than the one it links: they must do what the standard says at every length and alignment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kLongest = 300;  // past every size class of a word-wide copy
constexpr std::size_t kOffsets = 17;   // every alignment of a 16-byte vector, and one more

std::vector<unsigned char> Pattern(std::size_t size, unsigned char seed) {
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(seed + i * 7);
    return bytes;
}

TEST(MemoryFunctions, CopyAndFillEveryLengthAtEveryAlignment) {
    for (std::size_t size = 0; size <= kLongest; ++size) {
        for (std::size_t offset = 0; offset < kOffsets; ++offset) {
            SCOPED_TRACE(testing::Message() << "size " << size << ", offset " << offset);
            const std::vector<unsigned char> source = Pattern(size + kOffsets, 1);
            std::vector<unsigned char> copied(size + 2 * kOffsets, 0xEE);
            std::memcpy(copied.data() + offset, source.data() + (kOffsets - offset), size);
            std::vector<unsigned char> expected(size + 2 * kOffsets, 0xEE);
            for (std::size_t i = 0; i < size; ++i) {
                expected[offset + i] = source[kOffsets - offset + i];
            }
            ASSERT_EQ(copied, expected);

            std::memset(copied.data() + offset, 0x5A, size);
            for (std::size_t i = 0; i < size; ++i) expected[offset + i] = 0x5A;
            ASSERT_EQ(copied, expected);
        }
    }
}

// Overlapping moves either way give what a copy through a separate buffer gives.
TEST(MemoryFunctions, MoveOverlapsEitherWay) {
    for (std::size_t size = 0; size <= kLongest; ++size) {
        for (std::size_t shift = 1; shift < kOffsets; ++shift) {
            SCOPED_TRACE(testing::Message() << "size " << size << ", shift " << shift);
            const std::vector<unsigned char> original = Pattern(size + shift, 3);
            for (const bool forward : {true, false}) {
                std::vector<unsigned char> moved = original;
                const std::size_t from = forward ? 0 : shift, to = forward ? shift : 0;
                std::memmove(moved.data() + to, moved.data() + from, size);
                std::vector<unsigned char> expected = original;
                const std::vector<unsigned char> part(original.begin() + from,
                                                      original.begin() + from + size);
                std::copy(part.begin(), part.end(), expected.begin() + to);
                ASSERT_EQ(moved, expected) << (forward ? "forward" : "backward");
            }
        }
    }
}

// The sign of a comparison is that of the first differing byte, taken as unsigned, wherever it
// lies; equal ranges compare equal.
TEST(MemoryFunctions, CompareFindsTheFirstDifferenceAsUnsignedBytes) {
    for (std::size_t size = 1; size <= kLongest; ++size) {
        const std::vector<unsigned char> left = Pattern(size, 9);
        ASSERT_EQ(std::memcmp(left.data(), left.data(), size), 0);
        for (std::size_t at = 0; at < size; at += size / 16 + 1) {
            SCOPED_TRACE(testing::Message() << "size " << size << ", at " << at);
            std::vector<unsigned char> right = left;
            right[at] = static_cast<unsigned char>(left[at] ^ 0x80);  // across the sign bit
            const int expected = left[at] < right[at] ? -1 : 1;
            const int compared = std::memcmp(left.data(), right.data(), size);
            ASSERT_EQ((compared > 0) - (compared < 0), expected);
            if (at + 1 < size) right[at + 1] = static_cast<unsigned char>(~left[at + 1]);
            const int withLaterDifference = std::memcmp(left.data(), right.data(), size);
            ASSERT_EQ((withLaterDifference > 0) - (withLaterDifference < 0), expected);
        }
    }
}

}  // namespace
