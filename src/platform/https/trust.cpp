/*
 * Decides which certificate file and directories to trust, and parses directory lists, hashed file
 * names and PEM text. ChooseTrust prefers the environment's values to the defaults, and may scan
 * the directories for a hashed name before it settles on a bundle file. The list and PEM parsers
 * return views into the caller's text, which must outlive them.
 */
#include "platform/https/trust.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tuvo {
namespace {

bool DirectoryHoldsHashedName(const std::filesystem::path& dir) {
    std::error_code error;
    // Opening and advancing report through error instead of throwing, so a directory that cannot
    // be opened counts as holding none.
    for (std::filesystem::directory_iterator entry(dir, error), end; !error && entry != end;
         entry.increment(error)) {
        if (IsHashedCertificateName(entry->path().filename().string())) return true;
    }
    return false;
}

// A regular file, or a link that leads to one (distributions link their bundle to where their
// trust tools write it).
bool IsFile(std::string_view path) {
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(path), error);
}

}  // namespace

std::vector<std::string_view> DirectoryList(std::string_view dirs) {
    std::vector<std::string_view> list;
    // With ':' as separator, "/a::/b" gives "/a", skips the empty piece at 3, then gives "/b";
    // start becomes 7, past the size of 6, and the loop ends.
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(kDirectoryListSeparator, start), dirs.size());
        if (end > start) list.push_back(dirs.substr(start, end - start));
        start = end + 1;
    }
    return list;
}

bool IsHashedCertificateName(std::string_view name) {
    constexpr std::size_t kHashLength = 8;
    // The length test comes first so that index 8 exists, and it demands a digit after the dot,
    // since all_of passes an empty range: "1a2b3c4d." is refused.
    if (name.size() < kHashLength + 2 || name[kHashLength] != '.') return false;
    const auto isHexDigit = [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    return std::all_of(name.begin(), name.begin() + kHashLength, isHexDigit) &&
           std::all_of(name.begin() + kHashLength + 1, name.end(), isDigit);
}

bool HoldsHashedCertificates(std::string_view dirs) {
    const std::vector<std::string_view> list = DirectoryList(dirs);
    return std::any_of(list.begin(), list.end(), [](std::string_view dir) {
        return DirectoryHoldsHashedName(std::filesystem::path(dir));
    });
}

std::vector<std::string_view> PemCertificates(std::string_view text) {
    constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
    constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
    std::vector<std::string_view> blocks;
    for (std::size_t begin = text.find(kBegin); begin != std::string_view::npos;) {
        const std::size_t end = text.find(kEnd, begin + kBegin.size());
        // A BEGIN with no END after it, as in a truncated file, ends the scan; blocks already
        // found are kept.
        if (end == std::string_view::npos) break;
        const std::size_t after = end + kEnd.size();
        blocks.push_back(text.substr(begin, after - begin));
        begin = text.find(kBegin, after);
    }
    return blocks;
}

TrustLocations ChooseTrust(const char* fileVariable, const char* dirsVariable,
                           std::span<const std::string_view> defaultFiles,
                           std::string_view defaultDirs) {
    TrustLocations trust{.file = "",
                         .dirs = std::string(dirsVariable ? dirsVariable : defaultDirs)};
    // A file named by the variable is taken without checking that it exists, and spares the
    // directory scan. Otherwise a default bundle is sought only if the chosen directories, even
    // ones set by variable, hold no hashed name.
    if (fileVariable) {
        trust.file = fileVariable;
    } else if (!HoldsHashedCertificates(trust.dirs)) {
        const auto found = std::find_if(defaultFiles.begin(), defaultFiles.end(), IsFile);
        if (found != defaultFiles.end()) trust.file = *found;
    }
    return trust;
}

}  // namespace tuvo
