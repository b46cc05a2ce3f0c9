#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tuvo {

// How lines are measured against their limit when text is wrapped by minimum raggedness.
struct WrapRule {
    std::int64_t limit = 0;
    // With a penalty, a line longer than the limit is allowed and costs its excess squared plus
    // the penalty. Without one, no line is longer than the limit, which grows to the longest word.
    std::optional<std::int64_t> overlongPenalty;
};

// Chooses where lines start so that the sum of the squared free room at the ends of all lines but
// the last is smallest; among choices of equal cost the earliest break (the shorter line) wins.
// The line of words i..j-1 is as long as their lengths plus one for each blank between them. The
// last line starts at the first word from which all the rest fits (or at the last word) and costs
// nothing. Returns the index of the first word of each line, in order; none for no words.
//
// Runs in linear memory and O(n log n) time whatever the lengths; costs saturate instead of
// wrapping. Lengths are clamped to [0, 2^32].
std::vector<std::size_t> MinimumRaggednessBreaks(std::span<const std::int64_t> lengths,
                                                 const WrapRule& rule);

// Splits at every blank (U+0020): two blanks in a row give an empty word between them, so that
// joining the words of a line with single blanks gives back the text of the line.
std::vector<std::string_view> SplitAtBlanks(std::string_view text);

// The lines that the line starts give, their words joined by single blanks.
std::vector<std::string> JoinLines(std::span<const std::string_view> words,
                                   std::span<const std::size_t> lineStarts);

}  // namespace tuvo
