#pragma once

#include <string>

#include "api/project_settings.hpp"
#include "platform/cli/command.hpp"

namespace tuvo {

extern const cli::CommandRecord projectsSettingsDescribeCmd;

// One catalogue entry: the name as a title, the kind, the default (writable settings only) and
// the description as a paragraph.
std::string SettingEntryText(const std::string& name, const SettingStruct& details);
void print_setting(const std::string& name, const SettingStruct& details);

// Every entry of the catalogue, names in ascending byte order.
std::string CatalogueReport(const SettingsCatalogue& catalogue);

}  // namespace tuvo
