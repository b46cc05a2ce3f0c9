#pragma once

// Windows speaks UTF-16 ("wide" text) and reports failures as error codes; the program speaks
// UTF-8. The conversions at that border (and the writing of text to a console, which takes
// UTF-16), for the _win32.cpp files.

#include <windows.h>

#include <string>
#include <string_view>

namespace tuvo {

// UTF-16 from UTF-8; a byte that is not valid UTF-8 becomes U+FFFD.
inline std::wstring WideFromUtf8(std::string_view text) {
    if (text.empty()) return {};
    const int inputSize = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), inputSize, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), inputSize, wide.data(), size);
    return wide;
}

// UTF-8 from UTF-16; an unpaired surrogate becomes U+FFFD.
inline std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty()) return {};
    const int inputSize = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), inputSize, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), inputSize, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// Writes UTF-8 text to a console as UTF-16, which the console shows right whatever its code
// page; escape sequences are followed as the console's mode says. False when the console refuses.
inline bool WriteConsoleUtf8(HANDLE console, std::string_view text) {
    const std::wstring wide = WideFromUtf8(text);
    std::wstring_view rest(wide);
    while (!rest.empty()) {
        DWORD written = 0;
        if (!WriteConsoleW(console, rest.data(), static_cast<DWORD>(rest.size()), &written,
                           nullptr) ||
            written == 0) {
            return false;
        }
        rest.remove_prefix(written);
    }
    return true;
}

// The system's own message for an error code, in the user's language, without the line end and
// blanks it comes with.
inline std::string SystemMessage(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0) return "Windows error " + std::to_string(error);
    std::wstring_view message(buffer, length);
    while (!message.empty() &&
           (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
        message.remove_suffix(1);
    }
    std::string utf8 = Utf8FromWide(message);
    LocalFree(buffer);
    return utf8;
}

}  // namespace tuvo
