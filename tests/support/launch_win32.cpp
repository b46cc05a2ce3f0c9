// Starts the program named on its command line (with the rest of that line as its arguments),
// waits for it, and reports how it ended on a line of its own: "exit <status> after <n> s", the
// status as the unsigned number Windows gives and n the whole seconds it ran. Built twice: as
// launch.exe, and as explorer.exe, which stands in for the desktop shell as the program's parent.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// The command line after this program's own name, exactly as given.
std::wstring ArgumentsLine() {
    const wchar_t* line = GetCommandLineW();
    const wchar_t* rest = line;
    if (*rest == L'"') {
        ++rest;
        while (*rest != L'\0' && *rest != L'"') ++rest;
        if (*rest == L'"') ++rest;
    } else {
        while (*rest != L'\0' && *rest != L' ' && *rest != L'\t') ++rest;
    }
    while (*rest == L' ' || *rest == L'\t') ++rest;
    return rest;
}

}  // namespace

int main() {
    std::wstring command = ArgumentsLine();
    if (command.empty()) {
        std::fputs("usage: launch PROGRAM [ARGUMENTS]\n", stderr);
        return 2;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const auto start = std::chrono::steady_clock::now();
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "cannot start the program: error %lu\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    std::printf("exit %lu after %lld s\n", status, static_cast<long long>(seconds.count()));
    return 0;
}
