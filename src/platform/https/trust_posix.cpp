#include <openssl/x509.h>

#include <cstdlib>

#include "platform/https/trust.hpp"

namespace tuvo {

const char kDirectoryListSeparator = ':';

namespace {

const char* NonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

TrustLocations SystemTrust() {
    return ChooseTrust(NonEmptyVariable(X509_get_default_cert_file_env()),
                       NonEmptyVariable(X509_get_default_cert_dir_env()),
                       X509_get_default_cert_file(), X509_get_default_cert_dir());
}

}  // namespace tuvo
