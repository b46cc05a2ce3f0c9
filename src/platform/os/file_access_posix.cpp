/*
 * Classifies a path by its metadata and reads whole files in blocks up to a size limit, using
 * POSIX calls.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/file_access.hpp"

namespace tuvo {

PathLookUp LookUpPath(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return S_ISREG(info.st_mode) ? PathLookUp::File : PathLookUp::NotAFile;
    }
    // A link whose target is gone also counts as Missing, because stat follows links.
    return errno == ENOENT ? PathLookUp::Missing : PathLookUp::Failed;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxSize) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    char buffer[65536];
    bool failed = false;
    while (true) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        // A count of 0 is the normal end; an error or a block that would pass maxSize fails the
        // whole read. A file of exactly maxSize bytes is accepted.
        if (count <= 0 || content.size() + count > maxSize) {
            failed = count != 0;
            break;
        }
        content.append(buffer, count);
    }
    ::close(fd);
    if (failed) return std::nullopt;
    return content;
}

}  // namespace tuvo
