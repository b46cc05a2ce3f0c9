#include "platform/https/trust.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tuvo {
namespace {

bool IsHashedName(std::string_view name) {
    constexpr std::size_t kHashLength = 8;
    if (name.size() < kHashLength + 2 || name[kHashLength] != '.') return false;
    const auto isHexDigit = [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    return std::all_of(name.begin(), name.begin() + kHashLength, isHexDigit) &&
           std::all_of(name.begin() + kHashLength + 1, name.end(), isDigit);
}

bool DirectoryHoldsHashedName(const std::filesystem::path& dir) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(dir, error), end; !error && entry != end;
         entry.increment(error)) {
        if (IsHashedName(entry->path().filename().string())) return true;
    }
    return false;
}

}  // namespace

bool HoldsHashedCertificates(std::string_view dirs) {
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
        const std::string_view dir = dirs.substr(start, colon - start);
        if (!dir.empty() && DirectoryHoldsHashedName(dir)) return true;
        start = colon + 1;
    }
    return false;
}

TrustLocations ChooseTrust(const char* fileVariable, const char* dirsVariable,
                           std::string_view defaultFile, std::string_view defaultDirs) {
    TrustLocations trust{.file = "",
                         .dirs = std::string(dirsVariable ? dirsVariable : defaultDirs)};
    if (fileVariable) {
        trust.file = fileVariable;
    } else if (!HoldsHashedCertificates(trust.dirs)) {
        trust.file = defaultFile;
    }
    return trust;
}

}  // namespace tuvo
