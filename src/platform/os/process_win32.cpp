#include <windows.h>
// windows.h first: the headers of its parts rely on its types.
#include <fcntl.h>
#include <io.h>
#include <tlhelp32.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <optional>
#include <streambuf>

#include "platform/core/wide_text_win32.hpp"
#include "platform/os/process.hpp"

// The C runtime's parse of the wide command line, by the rules that give a C program's main its
// arguments (wmain's, in UTF-16). The C runtime is loaded anyway; shell32's CommandLineToArgvW
// would load shell32 and the many libraries behind it at every start.
extern "C" {
struct CrtStartupInfo {
    int newMode;
};
__declspec(dllimport) int __cdecl __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment,
                                                 int expandWildcards, CrtStartupInfo* startupInfo);
}

namespace tuvo {
namespace {

constexpr std::wstring_view kDesktopShell = L"explorer.exe";

// Standard output or error at a console: the program's UTF-8 goes out as UTF-16, so that the
// console shows it right whatever its code page (which is the shell's, and stays as it is). A
// character cut at the end of the buffer waits there for its other bytes.
class ConsoleOutput final : public std::streambuf {
  public:
    explicit ConsoleOutput(HANDLE console) : console_(console) { Reset(0); }

  protected:
    int_type overflow(int_type c) override {
        if (!Flush()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Flush() ? 0 : -1; }

  private:
    bool Flush() {
        const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        const std::size_t whole = WholeCharacters(pending);
        const bool written = WriteConsoleUtf8(console_, pending.substr(0, whole));
        std::copy(pending.begin() + static_cast<std::ptrdiff_t>(whole), pending.end(),
                  buffer_.begin());
        Reset(pending.size() - whole);
        return written;
    }

    void Reset(std::size_t kept) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        pbump(static_cast<int>(kept));
    }

    // The length of the text without a character whose last bytes have not come yet.
    static std::size_t WholeCharacters(std::string_view text) {
        for (std::size_t back = 1; back <= std::min<std::size_t>(3, text.size()); ++back) {
            const auto byte = static_cast<unsigned char>(text[text.size() - back]);
            if ((byte & 0xc0) == 0x80) continue;  // a continuation byte: look further back
            const std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
            return length > back ? text.size() - back : text.size();
        }
        return text.size();
    }

    HANDLE console_;
    std::array<char, 4096> buffer_{};
};

void UseConsoleOutput(std::ostream& stream, DWORD standardHandle) {
    const HANDLE handle = GetStdHandle(standardHandle);
    if (DWORD mode = 0; !GetConsoleMode(handle, &mode)) return;
    // Never freed: the standard streams are flushed once more after static objects are gone.
    stream.rdbuf(new ConsoleOutput(handle));
}

struct ProcessEntry {
    DWORD parent;
    std::wstring executable;
};

std::optional<ProcessEntry> FindProcess(HANDLE snapshot, DWORD id) {
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == id)
            return ProcessEntry{entry.th32ParentProcessID, entry.szExeFile};
    }
    return std::nullopt;
}

}  // namespace

void PrepareStandardStreams() {
    for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
    UseConsoleOutput(std::cout, STD_OUTPUT_HANDLE);
    UseConsoleOutput(std::cerr, STD_ERROR_HANDLE);
}

void PrepareAllocator() {}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = nullptr;
    wchar_t** environment = nullptr;
    CrtStartupInfo startupInfo{};
    if (__wgetmainargs(&count, &wide, &environment, 0, &startupInfo) < 0 || wide == nullptr) {
        return std::vector<std::string>(argv + 1, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
    return arguments;
}

// The parent is found by name, not by counting the processes on the console: under Wine a
// program started from a terminal is alone on its console too, as one started from the desktop.
bool StartedFromDesktop() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    std::optional<ProcessEntry> parent;
    if (const auto self = FindProcess(snapshot, GetCurrentProcessId())) {
        parent = FindProcess(snapshot, self->parent);
    }
    CloseHandle(snapshot);
    return parent && parent->executable == kDesktopShell;
}

}  // namespace tuvo
