/*
 * Finds the user's home directory from two sources. UserDirectory prefers the account record and
 * falls back to HOME, while SearchDirectory uses HOME alone, so the two can differ when HOME has
 * been changed.
 */
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/os/home.hpp"

namespace tuvo {
namespace {

// The home directory of the account record of the current user, if the system has one.
std::optional<std::string> AccountHome() {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no suggestion, hence the fallback size.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
    passwd record{};
    passwd* found = nullptr;
    int error = 0;
    // ERANGE means the record did not fit; the buffer doubles until it fits or has reached 1 MiB.
    while ((error = ::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found)) ==
               ERANGE &&
           buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    // A user without a record gives error 0 and a null found, so both are tested.
    if (error != 0 || found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') {
        return std::nullopt;
    }
    // pw_dir points into buffer, so the text must be copied before returning.
    return std::string(found->pw_dir);
}

std::string EnvironmentHome() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

}  // namespace

std::string UserDirectory() {
    return AccountHome().value_or(EnvironmentHome());
}

std::string SearchDirectory() {
    const std::string home = EnvironmentHome();
    std::error_code ignored;
    const std::filesystem::path directory = home.empty() ? std::filesystem::current_path(ignored)
                                                         : std::filesystem::absolute(home, ignored);
    // Normalising works on the text alone: "/home/a/../b" becomes "/home/b" without looking at
    // links.
    return directory.lexically_normal().string();
}

}  // namespace tuvo
