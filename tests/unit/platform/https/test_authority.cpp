#include "platform/https/test_authority.hpp"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace tuvo::testing {
namespace {

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

KeyHandle NewKey() {
    KeyHandle key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    Check(key != nullptr, "key generation");
    return key;
}

void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Check(extension != nullptr, value);
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for `key` named `commonName`; self-signed when `issuer` is null.
CertificateHandle NewCertificate(const std::string& commonName, EVP_PKEY* key, X509* issuer) {
    static long serial = 1;
    CertificateHandle certificate(X509_new(), X509_free);
    X509* cert = certificate.get();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* subject = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : subject);
    AddExtension(cert, issuer ? issuer : cert, NID_subject_key_identifier, "hash");
    if (issuer) AddExtension(cert, issuer, NID_authority_key_identifier, "keyid");
    return certificate;
}

void Sign(X509* certificate, EVP_PKEY* key) {
    Check(X509_sign(certificate, key, EVP_sha256()) > 0, "signing");
}

}  // namespace

TestAuthority::TestAuthority(const std::string& name)
    : key_(NewKey()), certificate_(nullptr, X509_free) {
    certificate_ = NewCertificate(name, key_.get(), nullptr);
    AddExtension(certificate_.get(), certificate_.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(certificate_.get(), certificate_.get(), NID_key_usage,
                 "critical,keyCertSign,cRLSign");
    Sign(certificate_.get(), key_.get());
}

ServerIdentity TestAuthority::Issue(const std::string& altNames) const {
    KeyHandle key = NewKey();
    CertificateHandle certificate = NewCertificate("test server", key.get(), certificate_.get());
    AddExtension(certificate.get(), certificate_.get(), NID_basic_constraints, "CA:FALSE");
    AddExtension(certificate.get(), certificate_.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(certificate.get(), certificate_.get(), NID_subject_alt_name, altNames.c_str());
    Sign(certificate.get(), key_.get());
    return {std::move(certificate), std::move(key)};
}

void TestAuthority::WritePem(const std::filesystem::path& path) const {
    FILE* file = std::fopen(path.c_str(), "w");
    Check(file != nullptr, "writing the authority");
    const bool written = PEM_write_X509(file, certificate_.get()) == 1;
    std::fclose(file);
    Check(written, "writing the authority");
}

std::string TestAuthority::HashedName() const {
    char name[16];
    std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(certificate_.get()));
    return name;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tuvo-net-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr, "temporary directory");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace tuvo::testing
