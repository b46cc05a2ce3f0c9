/*
 * Shows a project's settings, choosing by argument count: none gives an error message, one gives
 * the full report, two or more give the single setting named second. Arguments after the second
 * are ignored.
 */
#include "cmd/projects_settings_get.hpp"

#include "api/project_settings.hpp"
#include "cmd/projects_settings_report.hpp"
#include "platform/core/io.hpp"
#include "presentation/output.hpp"

namespace tuvo {
namespace {

void ShowOneSetting(const std::string& project, const std::string& name) {
    // The whole set is fetched and searched here, so an unknown name is noticed only after the
    // request.
    const ProjectSettings settings = Project_Settings_Get(project);
    const auto found = settings.find(name);
    // ErrorDie must not return, because the next line reads through found.
    if (found == settings.end()) ErrorDie("That isn't a valid setting.");
    out() << ProjectSettingsTitle(project) << ProjectSettingLine(name, found->second) << "\n";
}

void GetHandler(const cli::Args& args) {
    if (args.empty()) {
        Error(kMissingProjectMessage);
    } else if (args.size() == 1) {
        print_all_project_settings(args[0], Project_Settings_Get(args[0]));
    } else {
        ShowOneSetting(args[0], args[1]);
    }
}

}  // namespace

const cli::CommandRecord projectsSettingsGetCmd{
    "get [project] [setting]", "Get project setting",
    "Get project settings. If a setting is specified only that setting is \n"
    "returned, otherwise all project settings are retrieved and displayed.",
    GetHandler};

}  // namespace tuvo
