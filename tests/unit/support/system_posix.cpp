/*
 * Backs the tests' system helpers with POSIX calls. The test that calls PipeHolding gets the read
 * end alone and must later close it through CloseDescriptor.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "support/system.hpp"

namespace tuvo::testing {

std::optional<std::string> GetEnvironment(const std::string& name) {
    const char* value = ::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return value;
}

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

std::vector<std::pair<std::string, std::optional<std::string>>> HomeVariables(
    const std::string& path) {
    return {{"HOME", path}};
}

int PipeHolding(std::string_view input) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // Nobody reads yet, so the input must fit the pipe's buffer or this write blocks. Closing the
    // write end afterwards gives the reader its end of input.
    EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(fds[1]);
    return fds[0];
}

void CloseDescriptor(int fd) {
    ::close(fd);
}

std::string MissingDirectoryReason() {
    return std::generic_category().message(ENOENT);
}

bool IsOwnerOnly(const std::string& path) {
    struct stat info {};
    // The mask keeps the set-id and sticky bits, so 04600 fails like 0644.
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & 07777) == 0600;
}

}  // namespace tuvo::testing
