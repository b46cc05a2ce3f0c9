/*
 * Writes outgoing mail as text files into a directory and prints them back. Send renders a
 * message, names its file after the UTC time and creates it; PrintOutbox relies on those names,
 * both for the .txt ending it filters on and for the leading timestamp it sorts by. Without a
 * directory, a message leaves only a log line.
 */
#include "outbox.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "crypto.hpp"
#include "log.hpp"

namespace tuvo::server {

namespace fs = std::filesystem;

namespace {

// The literal +0000 is right only because gmtime_r breaks the time down in UTC.
std::string MailDate(std::time_t now) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

// Names sort in the order the messages were written.
std::string FileName(const Mail& mail, std::time_t now) {
    char stamp[32];
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    // The random part separates messages of one kind written in the same second, which would
    // otherwise meet O_EXCL in WriteNewFile and fail.
    return std::string(stamp) + "-" + HexEncode(RandomBytes(4)) + "-" + mail.kind + ".txt";
}

std::string Render(const Mail& mail, std::time_t now) {
    return "From: Tuvo IO <no-reply@tuvo.io>\nTo: " + mail.to_name + " <" + mail.to_email +
           ">\nDate: " + MailDate(now) + "\nSubject: " + mail.subject + "\n\n" + mail.body;
}

// O_EXCL makes an existing file an error instead of overwriting it, and mode 0600 keeps the
// message readable by its owner alone.
void WriteNewFile(const fs::path& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
    std::size_t written = 0;
    // write may take fewer bytes than offered, so the loop goes on from where it stopped.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Copied before close, which may change errno.
            const std::string reason = std::strerror(errno);
            ::close(fd);
            throw std::runtime_error("cannot write " + path.string() + ": " + reason);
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
    fs::create_directories(*directory_);
    // Applied on every send, so a directory that already existed with wider permissions is
    // narrowed to its owner too.
    fs::permissions(*directory_, fs::perms::owner_all, fs::perm_options::replace);
    // Read once, so that the file name and the Date header agree.
    const std::time_t now = std::time(nullptr);
    const fs::path path = *directory_ / FileName(mail, now);
    WriteNewFile(path, Render(mail, now));
    LogLine("mail to " + mail.to_email + " \"" + mail.subject + "\" in " + path.string());
}

void PrintOutbox(const fs::path& directory, std::FILE* out) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(directory)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            files.push_back(entry.path());
    }
    // directory_iterator gives no particular order; the fixed-width timestamp makes sorting by
    // name sort by time.
    std::sort(files.begin(), files.end());
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::ifstream in(files[i], std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();
        std::fprintf(out, "%s==> %s <==\n%s", i ? "\n" : "", files[i].filename().c_str(),
                     text.c_str());
        if (!text.empty() && text.back() != '\n') std::fputc('\n', out);
    }
}

}  // namespace tuvo::server
