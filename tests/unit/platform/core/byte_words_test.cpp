#include "platform/core/byte_words.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tuvo {
namespace {

// Each byte value at each place of texts up to three words long, searched from each offset, is
// found exactly where a byte-by-byte search finds it; bytes flagged after it, or in the zeros
// past the end of a short last word, never move the result.
TEST(FindFlagged, FindsTheFirstFlaggedByteWhereAByteByByteSearchDoes) {
    const auto quoteOrBracket = [](std::uint64_t bytes) {
        const std::uint64_t folded = bytes | byte_words::kEveryByte * 0x20;
        return byte_words::Equal(bytes, '"') | byte_words::Equal(folded, '{') |
               byte_words::Equal(folded, '}');
    };
    const auto isQuoteOrBracket = [](unsigned char c) {
        return c == '"' || c == '{' || c == '}' || c == '[' || c == ']';
    };
    const auto unprintable = [](std::uint64_t bytes) { return byte_words::Unprintable(bytes); };
    const auto isUnprintable = [](unsigned char c) { return c < 0x20 || c > 0x7e; };
    for (std::size_t size = 0; size <= 24; size += 5) {
        for (int byte = 0; byte < 256; ++byte) {
            for (std::size_t place = 0; place < size; ++place) {
                std::string text(size, 'a');
                text[place] = static_cast<char>(byte);
                if (place + 1 < size) text[place + 1] = '"';  // flagged after it
                for (std::size_t from = 0; from <= size; ++from) {
                    const auto expected = [&](auto flagged) {
                        std::size_t at = from;
                        while (at < size && !flagged(static_cast<unsigned char>(text[at]))) ++at;
                        return at;
                    };
                    ASSERT_EQ(expected(isQuoteOrBracket),
                              byte_words::FindFlagged(text, from, quoteOrBracket))
                        << "byte " << byte << " at " << place << " of " << size << " from " << from;
                    ASSERT_EQ(expected(isUnprintable),
                              byte_words::FindFlagged(text, from, unprintable))
                        << "byte " << byte << " at " << place << " of " << size << " from " << from;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tuvo
