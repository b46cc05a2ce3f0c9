#include "platform/core/wide_text_win32.hpp"
#include "platform/os/environment.hpp"

namespace tuvo {

// Read from the process's own block, in UTF-16: the C runtime's copy holds the values in the
// system's ANSI code page, which cannot hold every name a user may have.
std::optional<std::string> EnvironmentVariable(const std::string& name) {
    const std::wstring wideName = WideFromUtf8(name);
    std::wstring value(64, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD size = GetEnvironmentVariableW(wideName.c_str(), value.data(),
                                                   static_cast<DWORD>(value.size()));
        if (size == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return "";
        }
        if (size < value.size()) {
            value.resize(size);
            return Utf8FromWide(value);
        }
        value.resize(size);  // the size asked for, with the terminating null
    }
}

}  // namespace tuvo
