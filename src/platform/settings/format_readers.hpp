#pragma once

// One reader per configuration format. Each gives the top-level members of the text (see
// ConfigMembers), or nullopt when the text is not a document of its format whose top level is a
// mapping. A reader may throw on input its library rejects; ParseConfigText catches that.

#include <optional>
#include <string_view>

#include "platform/settings/config_members.hpp"

namespace tuvo {

std::optional<ConfigMembers> ParseJsonMembers(std::string_view text);
std::optional<ConfigMembers> ParseTomlMembers(std::string_view text);
std::optional<ConfigMembers> ParseYamlMembers(std::string_view text);
std::optional<ConfigMembers> ParsePropertiesMembers(std::string_view text);
std::optional<ConfigMembers> ParseHclMembers(std::string_view text);

}  // namespace tuvo
