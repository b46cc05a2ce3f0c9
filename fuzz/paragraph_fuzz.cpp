// Paragraph wrapping on arbitrary text: the lines hold the words of the text in order, each
// joined by one blank, and the paragraph ends with an empty line.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "platform/text/trim.hpp"
#include "presentation/output.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string paragraph = tuvo::ParagraphText(text);

    FUZZ_CHECK(paragraph.size() >= 2 && paragraph.ends_with("\n\n"));
    // Turning the line breaks back into blanks gives the trimmed text with its own line breaks
    // turned into blanks.
    std::string lines = paragraph.substr(0, paragraph.size() - 2);
    std::replace(lines.begin(), lines.end(), '\n', ' ');
    std::string flat(tuvo::TrimUnicodeWhiteSpace(text));
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    FUZZ_CHECK(lines == flat);
    return 0;
}
