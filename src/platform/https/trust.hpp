#pragma once

#include <string>
#include <string_view>

namespace tuvo {

// Where the certificates of trusted authorities are found.
struct TrustLocations {
    std::string file;  // a PEM bundle, read whole; empty for none
    std::string dirs;  // ":"-separated hashed directories, looked up one certificate at a time
};

// SSL_CERT_FILE and SSL_CERT_DIR mean what they mean to OpenSSL: each replaces its own default.
// Without SSL_CERT_FILE the default bundle file is used only when the directories hold no hashed
// entry, because reading the whole bundle costs tens of milliseconds on every run.
TrustLocations SystemTrust();

// SystemTrust with the environment and OpenSSL's defaults passed in (null for an unset variable).
TrustLocations ChooseTrust(const char* fileVariable, const char* dirsVariable,
                           std::string_view defaultFile, std::string_view defaultDirs);

// Whether any of the ":"-separated directories holds a certificate under its hashed name
// ("1a2b3c4d.0").
bool HoldsHashedCertificates(std::string_view dirs);

}  // namespace tuvo
