#pragma once

#include <string_view>

namespace tuvo {

// toml++ limits the nesting of arrays and inline tables, but not the tables that dotted keys create
// ("a.b.c = 1", "[a.b.c]"), and it builds and frees tables recursively: a key with tens of
// thousands of dots overflows the stack. False when a TOML text nests its tables deeper than any
// real configuration file does.
bool TomlNestingWithinLimit(std::string_view text);

}  // namespace tuvo
