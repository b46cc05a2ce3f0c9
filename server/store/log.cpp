/*
 * Builds time-stamped log lines and writes them straight to the standard error descriptor, and
 * makes client text fit for such a line.
 */
#include "server/store/log.hpp"

#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

namespace tuvo::server {

void LogLine(std::string_view text) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    const std::size_t stamp_size = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ ", &utc);
    std::string line;
    line.reserve(stamp_size + text.size() + 1);
    line.append(stamp, stamp_size).append(text).push_back('\n');
    // One write per line: the kernel keeps a single write to a pipe or file in one piece.
    std::size_t written = 0;
    // A write may take only part of the line; the loop resumes at the first unwritten byte.
    while (written < line.size()) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // A line that cannot be written is dropped, so the caller's work goes on.
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

std::string Printable(std::string_view text) {
    std::string printable(text);
    for (char& c : printable) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) c = '?';
    }
    return printable;
}

}  // namespace tuvo::server
