#pragma once

#include <string_view>

namespace tuvo {

// Whether the text is exactly one JSON value with optional white space around it, its strings
// valid UTF-8 and its numbers within the range of a double, with no more than `maxDepth` objects
// and arrays open at once. Time in proportion to the text; memory in proportion to `maxDepth`.
bool IsOneJsonValue(std::string_view text, int maxDepth);

}  // namespace tuvo
