/*
 * Implements terminal detection, reading and writing directly on POSIX descriptors, retrying calls
 * that a signal interrupted.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/term/terminal_io.hpp"

namespace tuvo {

bool IsTerminal(int fd) {
    return ::isatty(fd) == 1;
}

ReadResult ReadSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t count = ::read(fd, buffer, size);
        // A count of 0, the end of the input, is returned as success.
        if (count >= 0) return {static_cast<std::size_t>(count), 0};
        if (errno != EINTR) return {0, errno};
    }
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // write may take only part of the bytes, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace tuvo
