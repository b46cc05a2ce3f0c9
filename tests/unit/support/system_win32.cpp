#include <windows.h>
// windows.h first: the headers of its parts rely on its types.
#include <aclapi.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "platform/core/wide_text_win32.hpp"
#include "support/system.hpp"

namespace tuvo::testing {
namespace {

std::vector<unsigned char> CurrentUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    if (!GetTokenInformation(token, TokenUser, user.data(), size, &size)) user.clear();
    CloseHandle(token);
    return user;
}

}  // namespace

std::optional<std::string> GetEnvironment(const std::string& name) {
    const std::wstring wideName = WideFromUtf8(name);
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return "";
    }
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(wideName.c_str(), value.data(), size));
    return Utf8FromWide(value);
}

// _wputenv keeps the C runtime's copy (which getenv and the time zone functions read) and the
// system's block in step, but takes "NAME=" as removal: an empty value is then set in the
// system's block, which is where the program reads it.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
    const std::wstring wideName = WideFromUtf8(name);
    const std::wstring wideValue = WideFromUtf8(value.value_or(""));
    _wputenv((wideName + L"=" + wideValue).c_str());
    if (value && value->empty()) SetEnvironmentVariableW(wideName.c_str(), L"");
}

std::vector<std::pair<std::string, std::optional<std::string>>> HomeVariables(
    const std::string& path) {
    return {{"HOMEDRIVE", std::nullopt}, {"HOMEPATH", std::nullopt}, {"USERPROFILE", path}};
}

int PipeHolding(std::string_view input) {
    int fds[2];
    const auto size = static_cast<unsigned>(std::max<std::size_t>(input.size(), 4096));
    EXPECT_EQ(_pipe(fds, size, _O_BINARY), 0);
    EXPECT_EQ(_write(fds[1], input.data(), static_cast<unsigned>(input.size())),
              static_cast<int>(input.size()));
    _close(fds[1]);
    return fds[0];
}

void CloseDescriptor(int fd) {
    _close(fd);
}

std::string MissingDirectoryReason() {
    return SystemMessage(ERROR_PATH_NOT_FOUND);
}

// Every entry that lets someone in names the current user, or the system itself: Wine keeps no
// access list of its own but turns it into Unix mode bits, and reports one made from those bits
// with an entry for the system.
bool IsOwnerOnly(const std::string& path) {
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(WideFromUtf8(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const std::vector<unsigned char> user = CurrentUser();
    const PSID owner =
        user.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID system = nullptr;
    AllocateAndInitializeSid(&ntAuthority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0,
                             &system);
    bool ownerAllowed = false;
    bool othersAllowed = list == nullptr;  // no list at all lets everyone in
    for (WORD i = 0; list != nullptr && i < list->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(list, i, &entry) ||
            static_cast<ACE_HEADER*>(entry)->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            continue;
        }
        const PSID allowed = &static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart;
        if (owner != nullptr && EqualSid(allowed, owner)) {
            ownerAllowed = true;
        } else if (system == nullptr || !EqualSid(allowed, system)) {
            othersAllowed = true;
        }
    }
    FreeSid(system);
    LocalFree(descriptor);
    return ownerAllowed && !othersAllowed;
}

}  // namespace tuvo::testing
