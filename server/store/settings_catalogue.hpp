#pragma once

#include <span>
#include <string_view>

namespace tuvo::server {

enum class SettingKind { kBoolean, kText };

struct SettingInfo {
    std::string_view name;
    SettingKind kind;
    std::string_view default_value;  // "true" or "false" for a boolean setting
    std::string_view description;
    bool read_only;
};

inline constexpr std::size_t kMaxSettingText = 1000;

// Every setting a project has, in name order.
std::span<const SettingInfo> SettingsCatalogue();
// Null for a name that is not in the catalogue.
const SettingInfo* FindSetting(std::string_view name);
std::string_view KindName(SettingKind kind);

}  // namespace tuvo::server
