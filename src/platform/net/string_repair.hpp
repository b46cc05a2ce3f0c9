#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tuvo {

// The JSON text with its strings made readable: every byte inside a string that is not valid
// UTF-8, and every \u escape of a surrogate that is not half of a pair, becomes U+FFFD. Nothing
// outside strings changes, so malformed JSON stays malformed. nullopt when nothing needs repair.
std::optional<std::string> RepairJsonStrings(std::string_view text);

}  // namespace tuvo
