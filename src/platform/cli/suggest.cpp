#include "platform/cli/suggest.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <numeric>

#include "platform/core/utf8.hpp"

namespace tuvo::cli {
namespace {

constexpr std::size_t kMaximumDistance = 2;

// Lower-cased characters of a text, at most `limit` of them. A byte that starts no valid UTF-8
// sequence becomes a value no character has, so it only ever equals the same byte.
std::u32string FoldedChars(std::string_view text, std::size_t limit) {
    std::u32string chars;
    for (std::size_t offset = 0; offset < text.size() && chars.size() < limit;) {
        Utf8Step step = DecodeUtf8(text, offset);
        chars.push_back(step.valid() ? static_cast<char32_t>(utf8proc_tolower(step.codepoint))
                                     : 0x110000 + static_cast<unsigned char>(text[offset]));
        offset += step.size;
    }
    return chars;
}

// Two-row Levenshtein distance that gives up once a whole row exceeds the limit.
std::size_t BoundedDistance(const std::u32string& a, const std::u32string& b, std::size_t limit) {
    std::size_t longer = std::max(a.size(), b.size());
    if (longer - std::min(a.size(), b.size()) > limit) return limit + 1;
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> current(b.size() + 1);
    std::iota(previous.begin(), previous.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        if (*std::min_element(current.begin(), current.end()) > limit) return limit + 1;
        std::swap(previous, current);
    }
    return std::min(previous[b.size()], limit + 1);
}

}  // namespace

std::vector<std::string> Suggestions(const Command& parent, std::string_view word) {
    // A word longer than every name by more than the distance can match none, so only that many
    // of its characters are ever looked at, however long it is.
    std::size_t longestName = 0;
    for (const auto& child : parent.Children())
        longestName = std::max(longestName, child->Name().size());
    std::u32string foldedWord = FoldedChars(word, longestName + kMaximumDistance + 1);

    std::vector<std::string> names;
    for (const auto& child : parent.Children()) {
        if (!child->Listed()) continue;
        std::string_view name = child->Name();
        std::u32string foldedName = FoldedChars(name, name.size());
        bool close = BoundedDistance(foldedWord, foldedName, kMaximumDistance) <= kMaximumDistance;
        if (close || foldedName.starts_with(foldedWord)) names.emplace_back(name);
    }
    return names;
}

}  // namespace tuvo::cli
