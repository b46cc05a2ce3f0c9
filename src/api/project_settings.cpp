/*
 * Fetches the catalogue of settings and reads or writes the settings of one project, with values
 * turned into text. The catalogue is read strictly through ReplyReader, so a missing required
 * member ends the process. Project values go through the lenient settings_result_to_map instead,
 * which raises no complaint about the reply's shape.
 */
#include "api/project_settings.hpp"

#include "api/projects.hpp"
#include "api/reply_reader.hpp"
#include "presentation/output.hpp"

namespace tuvo {
namespace {

SettingStruct ReadSetting(const ReplyReader& entry) {
    SettingStruct setting;
    setting.Type = entry.Text("type");
    // Only the exact kind "boolean" has a boolean default; every other kind has a text one.
    if (setting.Type == "boolean") {
        setting.Default = entry.Boolean("default") ? "true" : "false";
    } else {
        setting.Default = entry.Text("default");
    }
    setting.Description = entry.Text("description");
    // A missing or null "read_only" reads as false, so the service may omit it.
    setting.ReadOnly = entry.OptionalBoolean("read_only");
    return setting;
}

// A value that is neither boolean nor text becomes an empty string, so its name still appears in
// the map.
std::string SettingValueText(const JsonTree& value) {
    if (auto flag = value.Boolean()) return *flag ? "true" : "false";
    return value.Text().value_or("");
}

std::string SettingsPath(const std::string& project) {
    return ProjectPath(project) + "/settings";
}

}  // namespace

SettingsCatalogue Project_Settings_Describe() {
    // The catalogue belongs to no project or company, so the request carries no credentials.
    ApiResult result = DoGetAnon("/settings_describe");
    if (!result.Success) ErrorDie(result.Message);
    return ConvertOrDie([&] {
        SettingsCatalogue catalogue;
        for (const auto& [name, entry] :
             ReplyReader(result.Data).Member("settings_info").Members()) {
            catalogue.emplace(name, ReadSetting(entry));
        }
        return catalogue;
    });
}

ProjectSettings Project_Settings_Get(const std::string& project) {
    ApiResult result = DoGet(SettingsPath(project));
    if (!result.Success) ErrorDie(result.Message);
    return settings_result_to_map(result);
}

ProjectSettings Project_Settings_Set(const std::string& project, const ProjectSettings& settings) {
    JsonTree body = JsonTree::NewObject();
    body.Set("settings", settings);
    ApiResult result = DoPutBody(SettingsPath(project), body);
    if (!result.Success) ErrorDie(result.Message);
    // The map comes from the reply and not from the argument, so it shows the values the service
    // reported.
    return settings_result_to_map(result);
}

ProjectSettings settings_result_to_map(const ApiResult& result) {
    ProjectSettings values;
    for (const auto& [name, value] : result.Data.Lookup({"settings"}).ChildrenMap()) {
        values.emplace(name, SettingValueText(value));
    }
    return values;
}

}  // namespace tuvo
