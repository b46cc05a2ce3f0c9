#pragma once

#include <charconv>

namespace tuvo {

// Reads a double as std::from_chars does in its general format: an optional minus sign, digits
// with an optional point and exponent, or inf, infinity and nan in any case; no leading blank or
// plus sign. The result is correctly rounded; a value too large for a double, or too small to be
// anything but zero, is result_out_of_range and leaves `value` alone.
std::from_chars_result ParseDouble(const char* first, const char* last, double& value);

}  // namespace tuvo
