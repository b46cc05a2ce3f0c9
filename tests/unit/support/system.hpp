#pragma once

// What the tests need from the operating system, with one implementation per system
// (system_posix.cpp, system_win32.cpp) linked into every unit test binary.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tuvo::testing {

// The value of an environment variable of this process; nullopt when it is not set.
std::optional<std::string> GetEnvironment(const std::string& name);

// Sets (or, with nullopt, removes) an environment variable of this process, for the C runtime
// and the system alike. An empty value is set, not removed.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value);

// The environment variables, with their values, that make `path` the home directory the
// configuration search looks in: HOME; on Windows USERPROFILE, with HOMEDRIVE and HOMEPATH unset.
std::vector<std::pair<std::string, std::optional<std::string>>> HomeVariables(
    const std::string& path);

// A descriptor to read `input` from, followed by the end of the input, as redirected standard
// input gives; closed with CloseDescriptor.
int PipeHolding(std::string_view input);
void CloseDescriptor(int fd);

// The system's reason for a failed write into a directory that does not exist.
std::string MissingDirectoryReason();

// Whether only the file's owner may get at it: mode 0600, or on Windows an access list that lets
// in the current user alone (and the system).
bool IsOwnerOnly(const std::string& path);

}  // namespace tuvo::testing
