#pragma once

#include <string>

#include "api/project_settings.hpp"

namespace tuvo {

// "name:" padded to 20 columns (a longer name is kept whole), a blank and the value.
std::string ProjectSettingLine(const std::string& name, const std::string& value);
void print_project_setting(const std::string& name, const std::string& value);

// The project's title and one line per setting, names in ascending byte order.
std::string AllProjectSettingsReport(const std::string& project, const ProjectSettings& settings);
void print_all_project_settings(const std::string& project, const ProjectSettings& settings);

// The title over a project's settings.
std::string ProjectSettingsTitle(const std::string& project);

}  // namespace tuvo
