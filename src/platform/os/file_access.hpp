#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tuvo {

// What a look-up of a path's metadata finds; the file itself is never opened.
enum class PathLookUp {
    File,      // a regular file
    NotAFile,  // something else: a directory, a device
    Missing,
    Failed,  // the look-up failed for another reason
};
PathLookUp LookUpPath(const std::string& path);

// The whole content of the file at path; nullopt when it cannot be opened or read, or when it
// holds more than maxSize bytes.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxSize);

}  // namespace tuvo
