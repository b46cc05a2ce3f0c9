#include "platform/https/trust.hpp"

#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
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
        if (IsHashedName(entry->path().filename().native())) return true;
    }
    return false;
}

const char* NonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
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

TrustLocations SystemTrust() {
    return ChooseTrust(NonEmptyVariable(X509_get_default_cert_file_env()),
                       NonEmptyVariable(X509_get_default_cert_dir_env()),
                       X509_get_default_cert_file(), X509_get_default_cert_dir());
}

}  // namespace tuvo
