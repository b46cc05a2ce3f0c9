/*
 * Ties the writing and the reading of the configuration file together: one base name serves both
 * the default path and the search, so the two cannot drift apart.
 */
#include "config_file/config_file.hpp"

#include <optional>

#include "platform/os/atomic_file.hpp"
#include "platform/os/home.hpp"
#include "platform/settings/config_reader.hpp"
#include "platform/settings/settings.hpp"
#include "platform/settings/yaml_writer.hpp"

namespace tuvo {
namespace {

constexpr std::string_view kConfigBaseName = ".tuvo-io";

}  // namespace

std::string DefaultConfig() {
    return UserDirectory() + "/" + std::string(kConfigBaseName) + ".yaml";
}

std::string SerializeConfig(const Config& config) {
    return YamlMapping(
        {{"company", config.Company}, {"key", config.Key}, {"secret", config.Secret}});
}

std::string WriteConfigFile(const std::string& path, const Config& config) {
    return WriteFileAtomically(path, SerializeConfig(config));
}

bool LoadConfiguration(const std::string& cfgFile) {
    // A path given by the caller skips the search; that it names no readable file shows only when
    // ReadConfigFile yields nothing.
    const std::optional<std::string> path =
        cfgFile.empty() ? FindConfigFile(SearchDirectory(), kConfigBaseName) : cfgFile;
    if (!path) return false;
    // Comes before the read, so the environment look-up stays on even when the file cannot be read
    // and false is returned.
    settings().EnableEnvironment();
    const auto members = ReadConfigFile(*path);
    if (!members) return false;
    settings().LoadFileMembers(*members);
    return true;
}

}  // namespace tuvo
