/*
 * Does the path look-up and the bounded whole-file read with Windows calls, converting each UTF-8
 * path to UTF-16 first. The two functions work independently; a caller of ReadWholeFile need not
 * look the path up beforehand.
 */
#include "platform/core/wide_text_win32.hpp"
#include "platform/os/file_access.hpp"

namespace tuvo {

PathLookUp LookUpPath(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        const DWORD notAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
        return (attributes & notAFile) == 0 ? PathLookUp::File : PathLookUp::NotAFile;
    }
    const DWORD error = GetLastError();
    // A missing directory along the way counts as Missing, just like a missing last name.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathLookUp::Missing
                                                                          : PathLookUp::Failed;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxSize) {
    // Sharing all three kinds of access lets the open succeed while another program holds the file
    // open for writing or deletion.
    const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string content;
    char buffer[65536];
    bool failed = false;
    while (true) {
        DWORD count = 0;
        // The limit is tested before appending, so content does not grow past maxSize. The end of
        // the file is a successful read of 0 bytes, handled below.
        if (!ReadFile(file, buffer, sizeof buffer, &count, nullptr) ||
            content.size() + count > maxSize) {
            failed = true;
            break;
        }
        if (count == 0) break;
        content.append(buffer, count);
    }
    CloseHandle(file);
    if (failed) return std::nullopt;
    return content;
}

}  // namespace tuvo
