#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "platform/os/atomic_file.hpp"

namespace tuvo {
namespace {

constexpr int kNameAttempts = 100;
// As many links in a row as Linux follows before it reports a loop.
constexpr int kMaxLinksFollowed = 40;

std::string Failure(const std::string& path, int error) {
    return path + ": " + std::generic_category().message(error);
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path names once the symbolic links at its end are followed, as the system would
// follow them: a relative link is read from the link's own directory. The last link may be
// dangling, since writing creates its target. nullopt, with errno set, when the path cannot be
// looked at or the links form a loop.
std::optional<std::string> FollowLinks(const std::string& path) {
    std::string current = path;
    for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
        std::string target(256, '\0');
        ssize_t length = 0;
        while ((length = ::readlink(current.c_str(), target.data(), target.size())) >= 0 &&
               static_cast<std::size_t>(length) == target.size()) {
            target.resize(target.size() * 2);  // the link may have been cut short
        }
        if (length < 0) {
            if (errno == EINVAL || errno == ENOENT) return current;  // no link, or nothing yet
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(length));
        current = target.starts_with('/') ? target : DirectoryOf(current) + "/" + target;
    }
    errno = ELOOP;
    return std::nullopt;
}

// Creates the temporary file; an existing file or link at a candidate name is never opened.
int CreateTemporary(const std::string& path, const TemporaryNameSource& temporaryName,
                    std::string& created) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        created = temporaryName(path);
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              S_IRUSR | S_IWUSR);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = EIO;
        if (written <= 0) return false;
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes the rename itself durable. Some file systems cannot sync a directory; the file is in place
// by now either way, so this is best effort.
void SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, std::string_view content,
                                const TemporaryNameSource& temporaryName) {
    // A link at the path (a dotfile manager's, say) stays: the file it leads to is replaced, from a
    // temporary file in that file's own directory.
    const std::optional<std::string> file = FollowLinks(path);
    if (!file) return Failure(path, errno);
    std::string temporary;
    const int fd = CreateTemporary(*file, temporaryName, temporary);
    if (fd < 0) return Failure(path, errno);
    // The first failing step decides the message; the later ones are skipped.
    int error = 0;
    const auto step = [&error](bool succeeded) {
        if (!succeeded && error == 0) error = errno != 0 ? errno : EIO;
        return error == 0;
    };
    // open's mode is narrowed by the umask, and the file must be exactly 0600.
    step(::fchmod(fd, S_IRUSR | S_IWUSR) == 0) && step(WriteAll(fd, content)) &&
        step(::fsync(fd) == 0);
    step(::close(fd) == 0) && step(::rename(temporary.c_str(), file->c_str()) == 0);
    if (error != 0) {
        ::unlink(temporary.c_str());
        return Failure(path, error);
    }
    SyncDirectory(DirectoryOf(*file));
    return "";
}

}  // namespace tuvo
