/*
 * Looks up paths by their attributes and reads disk files up to a size limit, with Windows calls
 * on paths converted to UTF-16. LookUpPath accepts anything that exists, IsRegularFile rules out
 * directories and devices by attribute, and ReadRegularFile instead checks the type of the handle
 * it has opened.
 */
#include "platform/core/wide_text_win32.hpp"
#include "platform/os/files.hpp"

namespace tuvo {
namespace {

constexpr DWORD kNotAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;

}  // namespace

PathStatus LookUpPath(const std::string& path) {
    if (GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return PathStatus::Found;
    }
    // The error code is read straight after the failed call, before another call can replace it.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? PathStatus::Missing
               : PathStatus::Inaccessible;
}

bool IsRegularFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
    // The invalid value has all bits set, so it is ruled out explicitly before the bits are
    // tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & kNotAFile) == 0;
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxSize) {
    // The sharing flags let a file be read while others have it open for writing, renaming or
    // deletion.
    const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    // A directory cannot be opened this way; a device or a pipe is not a disk file.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    bool failed = false;
    while (true) {
        DWORD count = 0;
        // With a limit of 10 bytes, a file of 10 is returned whole and one of 11 gives nullopt,
        // not a shortened text.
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
