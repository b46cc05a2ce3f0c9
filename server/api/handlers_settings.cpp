// Project settings routes: the catalogue, a project's values and changes to them.
#include <utility>
#include <vector>

#include "server/api/handlers.hpp"
#include "server/store/api_error.hpp"
#include "server/store/projects.hpp"
#include "server/store/settings_catalogue.hpp"

namespace tuvo::server {

namespace {

using nlohmann::json;

// Values are stored as text, but a boolean leaves as a JSON boolean; a text other than exactly
// "true" reads as false.
json SettingValue(const SettingInfo& setting, std::string_view text) {
    if (setting.kind == SettingKind::kBoolean) return text == "true";
    return std::string(text);
}

// The name is looked up within the caller's account, so a project of another account gives the
// same 404 as one that does not exist.
std::int64_t ProjectId(const Call& call) {
    const std::string& name = call.params.Get("project");
    const auto id = FindProject(call.db, call.Caller().id, name);
    if (!id) throw ApiError(404, "No such project: " + name);
    return *id;
}

// Walks the catalogue rather than the stored rows, so every catalogued setting appears in the
// reply, with its default when nothing is stored. A stored name that the catalogue lacks is left
// out.
json SettingsReply(DbSession& db, std::int64_t project_id) {
    const auto stored = StoredSettings(db, project_id);
    json settings = json::object();
    for (const SettingInfo& setting : SettingsCatalogue()) {
        const auto found = stored.find(std::string(setting.name));
        settings[std::string(setting.name)] =
            SettingValue(setting, found == stored.end() ? setting.default_value : found->second);
    }
    return {{"settings", std::move(settings)}};
}

// The stored text of a requested value; booleans take the texts "true" and "false" (or a
// JSON boolean).
std::string StoredText(const SettingInfo& setting, const std::string& name, const json& value) {
    if (setting.kind == SettingKind::kBoolean) {
        if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
        // Comparing with a text is false for other JSON types, so a number such as 1 falls through
        // to the refusal.
        if (value == "true" || value == "false") return value.get<std::string>();
        throw ApiError(400, "Setting " + name + " takes true or false");
    }
    // The type test must come first, since get_ref throws its own exception on a value that is not
    // a string.
    if (!value.is_string() || value.get_ref<const std::string&>().size() > kMaxSettingText) {
        throw ApiError(400, "Setting " + name + " takes a text of up to " +
                                std::to_string(kMaxSettingText) + " characters");
    }
    return value.get<std::string>();
}

// Every requested change, checked before any is written: one bad name refuses them all.
std::vector<std::pair<std::string, std::string>> ValidatedChanges(const json& requested) {
    std::vector<std::pair<std::string, std::string>> changes;
    for (const auto& [name, value] : requested.items()) {
        const SettingInfo* setting = FindSetting(name);
        if (!setting) throw ApiError(400, "Unknown setting: " + name);
        if (setting->read_only) throw ApiError(400, "Setting " + name + " is read-only");
        changes.emplace_back(name, StoredText(*setting, name, value));
    }
    return changes;
}

}  // namespace

json HandleDescribeSettings(const Call&) {
    json info = json::object();
    for (const SettingInfo& setting : SettingsCatalogue()) {
        info[std::string(setting.name)] = {
            {"type", KindName(setting.kind)},
            {"default", SettingValue(setting, setting.default_value)},
            {"description", setting.description},
            {"read_only", setting.read_only},
        };
    }
    return {{"settings_info", std::move(info)}};
}

json HandleGetSettings(const Call& call) {
    return SettingsReply(call.db, ProjectId(call));
}

json HandleChangeSettings(const Call& call) {
    const auto requested = call.body.find("settings");
    if (requested == call.body.end() || !requested->is_object()) {
        throw ApiError(400, "The request needs \"settings\" as an object");
    }
    // Validation needs only the catalogue, so it runs before the write lock is taken and a bad
    // request does not hold up other writers.
    const auto changes = ValidatedChanges(*requested);
    WriteTransaction transaction(call.db);
    // Looked up inside the transaction, so the project cannot be deleted between this lookup and
    // the writes below.
    const std::int64_t project_id = ProjectId(call);
    // An empty settings object is accepted: nothing is written and the reply shows the current
    // values.
    for (const auto& [name, text] : changes) StoreSetting(call.db, project_id, name, text);
    transaction.Commit();
    return SettingsReply(call.db, project_id);
}

}  // namespace tuvo::server
