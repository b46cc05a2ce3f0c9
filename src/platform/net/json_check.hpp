#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tuvo {

// An object or array of a checked text: where it starts (its opening bracket) and ends (just past
// its closing one), and how many elements or members it holds.
struct ContainerSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t count = 0;

    friend bool operator==(const ContainerSpan&, const ContainerSpan&) = default;
};

// The long containers near the top of a text, in the order they start: those of at least
// kLongContainerBytes among the value itself, its elements or members, and theirs. With them, a
// reader steps over a long list, or counts it, without reading it; there are at most a few for
// each kLongContainerBytes of the text.
using ContainerIndex = std::vector<ContainerSpan>;
inline constexpr std::size_t kLongContainerBytes = 4096;

// The text's index when the text is exactly one JSON value with optional white space around it,
// its strings valid UTF-8 and its numbers within the range of a double, with no more than
// `maxDepth` objects and arrays open at once; nullopt for any other text. Time in proportion to
// the text; memory in proportion to `maxDepth` and the index.
std::optional<ContainerIndex> CheckOneJsonValue(std::string_view text, int maxDepth);

}  // namespace tuvo
