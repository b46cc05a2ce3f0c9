/*
 * Declares the settings operations and their data: a catalogue entry describes a setting, while a
 * project's settings are plain pairs of name and text.
 */
#pragma once

#include <map>
#include <string>

#include "api/request.hpp"

namespace tuvo {

struct SettingStruct {
    std::string Type;
    // A boolean default is held as "true" or "false".
    std::string Default;
    std::string Description;
    bool ReadOnly = false;
};

using SettingsCatalogue = std::map<std::string, SettingStruct>;
using ProjectSettings = std::map<std::string, std::string>;

// Each ends the process through ErrorDie when the call fails.
SettingsCatalogue Project_Settings_Describe();
ProjectSettings Project_Settings_Get(const std::string& project);
ProjectSettings Project_Settings_Set(const std::string& project, const ProjectSettings& settings);

// Gives an empty map when the reply has no "settings" object.
ProjectSettings settings_result_to_map(const ApiResult& result);

}  // namespace tuvo
