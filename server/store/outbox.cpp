/*
 * Writes each mail to a new text file in the outbox directory and prints such a directory back.
 * Send names the file, renders the message, writes it and only then logs its path, so that log
 * line stands for a fully written message. PrintOutbox relies on the file names alone for its
 * order.
 */
#include "server/store/outbox.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/net/hex.hpp"
#include "server/store/api_error.hpp"
#include "server/store/crypto.hpp"
#include "server/store/log.hpp"

namespace tuvo::server {

namespace fs = std::filesystem;

namespace {

// Time 0 gives "Thu, 01 Jan 1970 00:00:00 +0000". strftime takes the day and month names from the
// process locale, which has to stay English for a mail header.
std::string MailDate(std::time_t now) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

// Names sort in the order the messages were written: UTC time to the nanosecond.
std::string FileName(const Mail& mail, std::chrono::system_clock::time_point now) {
    const auto since_epoch = now.time_since_epoch();
    const std::time_t seconds =
        std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    // The remainder is the part within the second, which the whole seconds above leave out.
    const long nanoseconds = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count() % 1'000'000'000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[48];
    const std::size_t size = std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
    // Padding to nine digits keeps text order equal to time order: 5 ns is written as
    // ".000000005Z".
    std::snprintf(stamp + size, sizeof stamp - size, ".%09ldZ", nanoseconds);
    // Four random bytes, as eight hex digits, keep apart two mails stamped with the same instant.
    return std::string(stamp) + "-" + LowerHex(RandomBytes(4)) + "-" + mail.kind + ".txt";
}

std::string Render(const Mail& mail, std::time_t now) {
    // The empty line ends the headers. A line break inside a name, address or subject would start
    // a header line of its own.
    return "From: Tuvo IO <no-reply@tuvo.io>\nTo: " + mail.to_name + " <" + mail.to_email +
           ">\nDate: " + MailDate(now) + "\nSubject: " + mail.subject + "\n\n" + mail.body;
}

// A full disk or quota becomes a 503 for the client; other errors stay internal. The error number
// is a parameter because cleanup before the call can change errno.
[[noreturn]] void WriteFailed(const fs::path& path, int error) {
    if (error == ENOSPC || error == EDQUOT) throw ApiError(503, kStorageFull);
    throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(error));
}

void WriteNewFile(const fs::path& path, const std::string& text) {
    // O_EXCL fails on an existing name instead of overwriting an earlier mail, and the mode
    // applies from creation, so the file is never open to other users.
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) WriteFailed(path, errno);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is treated as a full disk. The value is
            // saved before close and unlink can replace it.
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(path.c_str());
            WriteFailed(path, error);
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

}  // namespace

void Outbox::Send(const Mail& mail) const {
    if (!directory_) {
        LogLine("mail to " + mail.to_email + " \"" + mail.subject + "\" not kept: no outbox");
        return;
    }
    // True only when the directory was created just now, so an existing one keeps the permissions
    // it has.
    if (fs::create_directories(*directory_)) {
        fs::permissions(*directory_, fs::perms::owner_all, fs::perm_options::replace);
    }
    // One clock reading serves both the file name and the Date header.
    const auto now = std::chrono::system_clock::now();
    const fs::path path = *directory_ / FileName(mail, now);
    WriteNewFile(path, Render(mail, std::chrono::system_clock::to_time_t(now)));
    LogLine("mail to " + mail.to_email + " \"" + mail.subject + "\" in " + path.string());
}

void PrintOutbox(const fs::path& directory, std::FILE* out) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(directory)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::ifstream in(files[i], std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();
        std::fprintf(out, "%s==> %s <==\n%s", i ? "\n" : "", files[i].filename().c_str(),
                     text.c_str());
        // Completes an unfinished last line, so that the next file's heading starts on its own
        // line.
        if (!text.empty() && text.back() != '\n') std::fputc('\n', out);
    }
}

}  // namespace tuvo::server
