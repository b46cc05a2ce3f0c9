/*
 * Finds, reads and writes the configuration file. Writing turns a Config into YAML and replaces
 * the file through WriteFileAtomically. Loading picks a path, switches on the environment and then
 * feeds the file's members into the shared settings.
 */
#include "util/config.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/config/atomic_file.hpp"
#include "platform/config/config_reader.hpp"
#include "platform/config/settings.hpp"
#include "platform/config/yaml_writer.hpp"

namespace tuvo {
namespace {

constexpr std::string_view kConfigBaseName = ".tuvo-io";

// The home directory of the account record of the current user, if the system has one.
std::optional<std::string> AccountHome() {
    // The result is -1 when the system names no size, hence the starting size of 1024.
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
    passwd record{};
    passwd* found = nullptr;
    int error = 0;
    // ERANGE means the record did not fit, so the buffer doubles and the call is repeated, until
    // it has reached 1 MiB.
    while ((error = ::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found)) ==
               ERANGE &&
           buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    // A user without a record is no error to getpwuid_r: it returns 0 and leaves `found` null.
    if (error != 0 || found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') {
        return std::nullopt;
    }
    // The directory name lies in the local buffer, so it has to be copied before returning.
    return std::string(found->pw_dir);
}

std::string EnvironmentHome() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

// The directory searched for the configuration file: HOME made absolute and normalised, or the
// current directory when HOME is empty.
std::string SearchDirectory() {
    const std::string home = EnvironmentHome();
    std::error_code ignored;
    const std::filesystem::path directory = home.empty() ? std::filesystem::current_path(ignored)
                                                         : std::filesystem::absolute(home, ignored);
    return directory.lexically_normal().string();
}

}  // namespace

std::string DefaultConfig() {
    // The account record comes first and HOME is used only when there is none.
    return AccountHome().value_or(EnvironmentHome()) + "/" + std::string(kConfigBaseName) + ".yaml";
}

std::string SerializeConfig(const Config& config) {
    return YamlMapping(
        {{"company", config.Company}, {"key", config.Key}, {"secret", config.Secret}});
}

std::string WriteConfigFile(const std::string& path, const Config& config) {
    return WriteFileAtomically(path, SerializeConfig(config));
}

bool LoadConfiguration(const std::string& cfgFile) {
    // A given path is taken as it is; the search runs only for an empty one.
    const std::optional<std::string> path =
        cfgFile.empty() ? FindConfigFile(SearchDirectory(), kConfigBaseName) : cfgFile;
    if (!path) return false;
    // Comes after the path is known but before the read, so the environment stays enabled even
    // when the file cannot be read.
    settings().EnableEnvironment();
    const auto members = ReadConfigFile(*path);
    if (!members) return false;
    settings().LoadFileMembers(*members);
    return true;
}

}  // namespace tuvo
