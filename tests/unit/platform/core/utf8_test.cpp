#include "platform/core/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tuvo {
namespace {

// The run is scanned eight bytes at a time: every byte value at every place of such a block, and
// runs that start at every offset into one, must end exactly where a byte-by-byte scan ends.
TEST(PrintableAsciiEnd, EndsAtTheFirstByteOutsideSpaceToTilde) {
    for (int byte = 0; byte < 256; ++byte) {
        const bool printable = byte >= 0x20 && byte <= 0x7e;
        for (std::size_t start = 0; start < 8; ++start) {
            for (std::size_t place = start; place < 20; ++place) {
                std::string text(20, 'a');
                text[place] = static_cast<char>(byte);
                SCOPED_TRACE("byte " + std::to_string(byte) + " at " + std::to_string(place) +
                             ", run from " + std::to_string(start));
                EXPECT_EQ(printable ? text.size() : place, PrintableAsciiEnd(text, start));
            }
        }
    }
}

TEST(PrintableAsciiEnd, ShortAndEmptyRuns) {
    EXPECT_EQ(0u, PrintableAsciiEnd("", 0));
    EXPECT_EQ(3u, PrintableAsciiEnd("abc", 0));
    EXPECT_EQ(3u, PrintableAsciiEnd("abc", 3));
    EXPECT_EQ(2u, PrintableAsciiEnd(" ~\x7f~", 0));
    EXPECT_EQ(8u, PrintableAsciiEnd("12345678\xc3\xa9", 0));
}

}  // namespace
}  // namespace tuvo
