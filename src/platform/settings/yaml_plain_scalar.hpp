#pragma once

#include <string>
#include <string_view>

namespace tuvo {

// What a YAML 1.1 reader takes an unquoted scalar for.
enum class PlainScalarType { Text, Null, Boolean, Integer, Float, MergeKey };

PlainScalarType ClassifyPlainScalar(std::string_view text);

// The text form of an unquoted scalar under YAML 1.1: "" for null, "true" or "false" for a
// boolean, decimal digits for an integer in any of its forms (0123 is octal 83, 0x1F is 31, 1:20
// is 80), the shortest plain decimal for a float (.5 is 0.5). Everything else, and a number that no
// 64-bit integer or double can hold, is kept as written.
std::string PlainScalarText(std::string_view text);

}  // namespace tuvo
