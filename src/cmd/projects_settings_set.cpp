/*
 * Sets one project setting and prints the settings that the API call returns, in the same report
 * that the get command uses.
 */
#include "cmd/projects_settings_set.hpp"

#include <array>
#include <string_view>

#include "api/project_settings.hpp"
#include "cmd/projects_settings_get.hpp"
#include "cmd/projects_settings_report.hpp"
#include "presentation/output.hpp"

namespace tuvo {
namespace {

// What is missing, by the number of arguments given: project, setting, value.
constexpr std::array<std::string_view, 3> kMissingArgumentMessages = {
    kMissingProjectMessage,
    "Oops: You must specify a setting to set. Use --help to see usage info",
    "Oops: You must specify a value. Use --help to see usage info",
};

void SetHandler(const cli::Args& args) {
    // With 0, 1 or 2 arguments the count itself picks the message for the first one missing. Past
    // this check args[0] to args[2] exist; further ones are ignored.
    if (args.size() < kMissingArgumentMessages.size()) {
        Error(kMissingArgumentMessages[args.size()]);
        return;
    }
    const std::string& project = args[0];
    print_all_project_settings(project, Project_Settings_Set(project, {{args[1], args[2]}}));
}

}  // namespace

const cli::CommandRecord projectsSettingsSetCmd{
    "set [project] [setting] [value]", "Set project setting", "Set project setting", SetHandler};

}  // namespace tuvo
