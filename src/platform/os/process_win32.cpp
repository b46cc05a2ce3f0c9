#include <windows.h>
// windows.h first: the headers of its parts rely on its types.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/core/wide_text_win32.hpp"
#include "platform/os/process.hpp"

namespace tuvo {
namespace {

constexpr std::wstring_view kDesktopShell = L"explorer.exe";

// The console's output code page is shared with the shell that started the program: it is put
// back when the program ends.
UINT originalOutputCodePage = 0;

void RestoreOutputCodePage() {
    SetConsoleOutputCP(originalOutputCodePage);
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
    const UINT codePage = GetConsoleOutputCP();
    if (codePage != 0 && codePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        originalOutputCodePage = codePage;
        std::atexit(RestoreOutputCodePage);
    }
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
    LocalFree(wide);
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
