#include <openssl/x509.h>

#include <cstdlib>

#include "platform/https/trust.hpp"

namespace tuvo {

const char kDirectoryListSeparator = ':';

namespace {

// The bundles of trusted authorities as the distributions lay them out, most common first.
constexpr std::string_view kSystemBundles[] = {
    "/etc/ssl/certs/ca-certificates.crt",                 // Debian, Ubuntu, Gentoo, Arch
    "/etc/pki/tls/certs/ca-bundle.crt",                   // Fedora, RHEL
    "/etc/ssl/ca-bundle.pem",                             // openSUSE
    "/etc/pki/tls/cacert.pem",                            // OpenELEC
    "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",  // CentOS, RHEL 7 and later
    "/etc/ssl/cert.pem",                                  // Alpine
};

// Their hashed directories, in OpenSSL's list form.
constexpr std::string_view kSystemHashedDirectories = "/etc/ssl/certs:/etc/pki/tls/certs";

const char* NonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

TrustLocations SystemTrust() {
    return ChooseTrust(NonEmptyVariable(X509_get_default_cert_file_env()),
                       NonEmptyVariable(X509_get_default_cert_dir_env()), kSystemBundles,
                       kSystemHashedDirectories);
}

}  // namespace tuvo
