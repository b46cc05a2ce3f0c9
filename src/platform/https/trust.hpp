#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tuvo {

// Where the certificates of trusted authorities are found: on Windows, those trusted besides the
// system's own store.
struct TrustLocations {
    std::string file;  // a PEM bundle, read whole; empty for none
    std::string dirs;  // hashed directories, separated as the system separates a list of paths
};

// What separates the directories of a list: ':' on POSIX systems, ';' on Windows (where ':'
// follows a drive letter).
extern const char kDirectoryListSeparator;

// SSL_CERT_FILE and SSL_CERT_DIR mean what they mean to OpenSSL: each replaces its own default.
// On Linux the defaults are where the distributions keep their authorities: hashed directories,
// and the first bundle file of a list that exists. The bundle is used only when the directories
// hold no hashed entry, because reading it whole costs tens of milliseconds on every run.
// Windows keeps its trust in a system store, which no variable names: there they only add
// authorities, and a file or directory that cannot be read adds none.
TrustLocations SystemTrust();

// SystemTrust with the environment (null for an unset variable) and the default places passed in:
// candidate bundle files, in order of preference, and a list of hashed directories.
TrustLocations ChooseTrust(const char* fileVariable, const char* dirsVariable,
                           std::span<const std::string_view> defaultFiles,
                           std::string_view defaultDirs);

// The non-empty directories of a list.
std::vector<std::string_view> DirectoryList(std::string_view dirs);

// Whether a file name is that of a certificate in a hashed directory ("1a2b3c4d.0").
bool IsHashedCertificateName(std::string_view name);

// Whether any of the directories holds a certificate under its hashed name.
bool HoldsHashedCertificates(std::string_view dirs);

// The PEM blocks of certificates in a text (a bundle holds many), each from its BEGIN marker to the
// end of its END marker; other blocks and text between them are passed over.
std::vector<std::string_view> PemCertificates(std::string_view text);

}  // namespace tuvo
