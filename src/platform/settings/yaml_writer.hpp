#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tuvo {

// One YAML scalar styled as a YAML 1.1 writer does: plain when it reads back as the same text,
// double-quoted when plain would read as another type, single-quoted when plain is not allowed,
// a literal block when it holds a line feed.
std::string YamlScalar(std::string_view value);

// A block mapping, one "key: value" line per member, in the given order (a literal block value
// spans further lines). Keys are written as given, so they must be plain names.
std::string YamlMapping(const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace tuvo
