#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tuvo {

// What a look-up of a path's metadata finds (links followed; the file itself is never opened).
enum class PathStatus {
    Found,         // something is there
    Missing,       // nothing is there
    Inaccessible,  // the look-up failed otherwise (access denied, a name too long, ...)
};
PathStatus LookUpPath(const std::string& path);

// Whether a regular file is at the path (links followed).
bool IsRegularFile(const std::string& path);

// The whole content of the regular file at the path; nullopt when nothing is there, it is not a
// regular file, it cannot be read, or it holds more than `maxSize` bytes. The open never waits,
// so a FIFO without a writer (or a device that waits) is refused at once.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxSize);

}  // namespace tuvo
