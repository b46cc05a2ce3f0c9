#include "platform/settings/config_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>

#include "platform/settings/format_readers.hpp"

namespace tuvo {
namespace {

// A configuration file is a few lines; a regular file past this size is not one.
constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;

using FormatReader = std::optional<ConfigMembers> (*)(std::string_view);

struct Format {
    std::string_view extension;
    FormatReader read;
};

constexpr Format kFormats[] = {
    {"json", ParseJsonMembers},
    {"toml", ParseTomlMembers},
    {"yaml", ParseYamlMembers},
    {"yml", ParseYamlMembers},
    {"properties", ParsePropertiesMembers},
    {"props", ParsePropertiesMembers},
    {"prop", ParsePropertiesMembers},
    {"hcl", ParseHclMembers},
};

// The text after the last full stop of the file name ("" when there is none).
std::string_view ExtensionOf(std::string_view path) {
    const std::string_view name = path.substr(std::min(path.rfind('/') + 1, path.size()));
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

// Only a regular file is read. The open does not block, so a FIFO without a writer (or a device
// that waits) at the path is refused at once instead of stopping the program before any output.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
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
        if (count <= 0 || content.size() + count > kMaxFileSize) {
            failed = count != 0;
            break;
        }
        content.append(buffer, count);
    }
    ::close(fd);
    if (failed) return std::nullopt;
    return content;
}

}  // namespace

std::optional<std::string> FindConfigFile(const std::string& directory, std::string_view base) {
    for (const std::string_view extension : kConfigExtensions) {
        std::string candidate = directory;
        if (!candidate.empty() && candidate.back() != '/') candidate += '/';
        candidate.append(base).append(".").append(extension);
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::map<std::string, std::string>> ParseConfigText(std::string_view text,
                                                                  std::string_view extension) {
    const auto* format = std::find_if(std::begin(kFormats), std::end(kFormats),
                                      [&](const Format& f) { return f.extension == extension; });
    if (format == std::end(kFormats)) return std::nullopt;
    try {
        return format->read(text);
    } catch (const std::exception&) {
        // The libraries report malformed or too deeply nested input by throwing.
        return std::nullopt;
    }
}

std::optional<std::map<std::string, std::string>> ReadConfigFile(const std::string& path) {
    const std::string_view extension = ExtensionOf(path);
    const auto text = ReadWholeFile(path);
    if (!text) return std::nullopt;
    return ParseConfigText(*text, extension);
}

}  // namespace tuvo
