/*
 * Describes the settings of a project in one constant table and looks them up by name. A project
 * stores only changed values, so the defaults here stand for the rest. Results point into static
 * data and stay valid.
 */
#include "server/store/settings_catalogue.hpp"

#include <algorithm>

namespace tuvo::server {

namespace {

using enum SettingKind;

// Keep the entries in name order: nothing sorts them later. The last field marks a setting
// read-only, which callers have to enforce.
constexpr SettingInfo kCatalogue[] = {
    {"allow_signups", kBoolean, "true", "New users can register themselves with the project.",
     false},
    {"display_name", kText, "", "The project's name as its users see it.", false},
    {"email_verification", kBoolean, "true",
     "New users must confirm their e-mail address before they can sign in.", false},
    {"locale", kText, "en", "Language of the mails the project sends to its users.", false},
    {"public", kBoolean, "false", "Anyone can read the project's public page.", false},
    {"region", kText, "eu-west", "Data centre that stores the project's data.", true},
    {"support_email", kText, "", "Address that users can write to for help.", false},
    {"webhook_url", kText, "", "Address notified of the project's events.", false},
};

}  // namespace

std::span<const SettingInfo> SettingsCatalogue() {
    return kCatalogue;
}

const SettingInfo* FindSetting(std::string_view name) {
    // A plain search from the front, so lookups do not depend on the order.
    const auto found = std::find_if(std::begin(kCatalogue), std::end(kCatalogue),
                                    [&](const SettingInfo& info) { return info.name == name; });
    return found == std::end(kCatalogue) ? nullptr : found;
}

std::string_view KindName(SettingKind kind) {
    // A third kind would be called "text" until it gets a case here.
    return kind == kBoolean ? "boolean" : "text";
}

}  // namespace tuvo::server
