/*
 * Answers questions about paths through stat and reads regular files up to a size limit.
 * ReadRegularFile does its own type check on the opened descriptor, so it does not depend on an
 * earlier IsRegularFile call.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/files.hpp"

namespace tuvo {

PathStatus LookUpPath(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return PathStatus::Found;
    return errno == ENOENT ? PathStatus::Missing : PathStatus::Inaccessible;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxSize) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would block here, before its type
    // could be checked.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    // fstat examines the file that was opened, even if the path has since come to name another
    // one.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    bool failed = false;
    while (true) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        // The end of the file gives 0 and leaves failed false; a read error or too much data sets
        // it, and the partial content is discarded.
        if (count <= 0 || content.size() + static_cast<std::size_t>(count) > maxSize) {
            failed = count != 0;
            break;
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    if (failed) return std::nullopt;
    return content;
}

}  // namespace tuvo
