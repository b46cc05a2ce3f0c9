#include "platform/settings/config_reader.hpp"

#include <algorithm>
#include <exception>

#include "platform/os/files.hpp"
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

}  // namespace

std::optional<std::string> FindConfigFile(const std::string& directory, std::string_view base) {
    for (const std::string_view extension : kConfigExtensions) {
        std::string candidate = directory;
        if (!candidate.empty() && candidate.back() != '/') candidate += '/';
        candidate.append(base).append(".").append(extension);
        if (IsRegularFile(candidate)) return candidate;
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
    const auto text = ReadRegularFile(path, kMaxFileSize);
    if (!text) return std::nullopt;
    return ParseConfigText(*text, extension);
}

}  // namespace tuvo
