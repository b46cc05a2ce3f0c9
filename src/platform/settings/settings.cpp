/*
 * Answers each look-up by folding the key once and trying the stores in order of precedence. The
 * writers fold their names with the same FoldName, so spelling in another case still meets the
 * stored entry.
 */
#include "platform/settings/settings.hpp"

#include "platform/core/seam.hpp"
#include "platform/os/environment.hpp"
#include "platform/settings/config_members.hpp"

namespace tuvo {
namespace {

// Expects a folded key and raises just a to z, so "log.level" becomes "LOG.LEVEL" with its dot
// kept.
std::string EnvironmentName(std::string_view foldedKey) {
    std::string name(foldedKey);
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

}  // namespace

std::string Settings::Get(std::string_view key) const {
    const std::string folded = FoldName(key);
    // Presence alone decides here, so an override with empty text still hides the environment and
    // the file.
    if (const auto found = overrides_.find(folded); found != overrides_.end()) return found->second;
    if (environmentEnabled_) {
        std::optional<std::string> value = EnvironmentVariable(EnvironmentName(folded));
        if (value && !value->empty()) return std::move(*value);
    }
    if (const auto found = fileMembers_.find(folded); found != fileMembers_.end()) {
        return found->second;
    }
    return "";
}

void Settings::Override(std::string_view key, std::string value) {
    overrides_.insert_or_assign(FoldName(key), std::move(value));
}

void Settings::EnableEnvironment() {
    environmentEnabled_ = true;
}

void Settings::LoadFileMembers(const std::map<std::string, std::string>& members) {
    // Nothing of an earlier load survives. Names that fold alike share one entry, and the last in
    // map order wins: "port" sorts after "Port".
    fileMembers_.clear();
    for (const auto& [name, value] : members) fileMembers_.insert_or_assign(FoldName(name), value);
}

Settings& settings() {
    static Settings real;
    return Current<Settings>(real);
}

}  // namespace tuvo
