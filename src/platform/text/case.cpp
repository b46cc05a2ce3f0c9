/*
 * Changes the case of UTF-8 text character by character. MapEachCharacter decodes the text and
 * hands each valid code point to the appender it was given, which writes the mapped form.
 * Upper-casing looks first in a sorted table of mappings to several characters and falls back to
 * utf8proc's single mapping; lower-casing uses utf8proc alone.
 */
#include "platform/text/case.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/core/utf8.hpp"

namespace tuvo {
namespace {

// A character whose upper case is several characters, where the simple mapping has only one.
struct FullUpperCase {
    std::int32_t codepoint;
    std::array<std::int32_t, 3> upper;  // unused places are 0
};

constexpr FullUpperCase kFullUpperCases[] = {
#include "platform/text/full_upper_case.inc"
};

// FindFullUpperCase searches by halves, which needs this order; an entry out of place stops the
// build.
static_assert(std::is_sorted(std::begin(kFullUpperCases), std::end(kFullUpperCases),
                             [](const FullUpperCase& a, const FullUpperCase& b) {
                                 return a.codepoint < b.codepoint;
                             }));

const FullUpperCase* FindFullUpperCase(std::int32_t codepoint) {
    const auto* found = std::lower_bound(
        std::begin(kFullUpperCases), std::end(kFullUpperCases), codepoint,
        [](const FullUpperCase& entry, std::int32_t c) { return entry.codepoint < c; });
    // lower_bound gives the first entry not below the code point, which may belong to a larger
    // one.
    if (found == std::end(kFullUpperCases) || found->codepoint != codepoint) return nullptr;
    return found;
}

void AppendUpper(std::string& out, std::int32_t codepoint) {
    if (const FullUpperCase* full = FindFullUpperCase(codepoint)) {
        for (const std::int32_t c : full->upper) {
            // Places holding 0x53, 0x53, 0 append "SS".
            if (c != 0) AppendUtf8(out, c);
        }
        return;
    }
    AppendUtf8(out, utf8proc_toupper(codepoint));
}

void AppendLower(std::string& out, std::int32_t codepoint) {
    AppendUtf8(out, utf8proc_tolower(codepoint));
}

std::string MapEachCharacter(std::string_view text, void (*append)(std::string&, std::int32_t)) {
    std::string mapped;
    mapped.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = DecodeUtf8(text, at);
        if (step.valid()) {
            append(mapped, step.codepoint);
        } else {
            mapped += text[at];
        }
        // An invalid step has size 1, so exactly the byte copied above is passed over.
        at += step.size;
    }
    return mapped;
}

}  // namespace

std::string ToUpper(std::string_view text) {
    return MapEachCharacter(text, AppendUpper);
}

std::string ToLower(std::string_view text) {
    return MapEachCharacter(text, AppendLower);
}

}  // namespace tuvo
