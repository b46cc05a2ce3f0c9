#include <windows.h>
// windows.h first: the headers of its parts rely on its types.
#include <userenv.h>

#include <filesystem>
#include <optional>

#include "platform/core/wide_text_win32.hpp"
#include "platform/os/environment.hpp"
#include "platform/os/home.hpp"

namespace tuvo {
namespace {

// The profile directory of the user the process runs as: Windows' counterpart of the home
// directory in an account record.
std::optional<std::string> ProfileDirectory() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::nullopt;
    DWORD size = 0;
    GetUserProfileDirectoryW(token, nullptr, &size);
    std::wstring directory(size, L'\0');
    const bool found = size > 1 && GetUserProfileDirectoryW(token, directory.data(), &size);
    CloseHandle(token);
    if (!found) return std::nullopt;
    directory.resize(size - 1);  // without the terminating null
    return Utf8FromWide(directory);
}

std::string Variable(const std::string& name) {
    return EnvironmentVariable(name).value_or("");
}

}  // namespace

std::string UserDirectory() {
    return ProfileDirectory().value_or(Variable("HOME"));
}

std::string SearchDirectory() {
    std::string home = Variable("HOMEDRIVE") + Variable("HOMEPATH");
    if (home.empty()) home = Variable("USERPROFILE");
    std::error_code ignored;
    const std::filesystem::path directory =
        home.empty() ? std::filesystem::current_path(ignored)
                     : std::filesystem::absolute(WideFromUtf8(home), ignored);
    return Utf8FromWide(directory.lexically_normal().native());
}

}  // namespace tuvo
