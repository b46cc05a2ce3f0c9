#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tuvo {

// The top-level members of a configuration file: names folded to lower case, values as text.
using ConfigMembers = std::map<std::string, std::string>;

// ASCII lower case; member names are compared in this form.
std::string FoldName(std::string_view name);

// Stores a member under its folded name; a later member of the same name replaces an earlier one.
void SetMember(ConfigMembers& members, std::string_view name, std::string value);

// The text forms of typed values: decimal digits for integers, the shortest plain decimal form that
// reads back as the same double for floats, never with an exponent ("0.5", "3",
// "602000000000000000000000" for 6.02e23, "0.0000001" for 1e-7; "inf", "-inf" and "nan" for the
// values with no decimal form).
std::string IntegerText(std::int64_t value);
std::string FloatText(double value);

}  // namespace tuvo
