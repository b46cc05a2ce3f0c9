#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tuvo::testing {

using KeyHandle = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertificateHandle = std::unique_ptr<X509, decltype(&X509_free)>;

// A server's certificate and private key.
struct ServerIdentity {
    CertificateHandle certificate;
    KeyHandle key;
};

// A throwaway certificate authority, made fresh in memory for each test.
class TestAuthority {
  public:
    explicit TestAuthority(const std::string& name);

    // A server certificate for the given subject alternative names ("DNS:localhost",
    // "IP:127.0.0.1"), signed by this authority.
    ServerIdentity Issue(const std::string& altNames) const;

    // Writes this authority's certificate as PEM to `path`.
    void WritePem(const std::filesystem::path& path) const;
    // The hashed file name OpenSSL looks this authority up by in a directory ("1a2b3c4d.0").
    std::string HashedName() const;

  private:
    KeyHandle key_;
    CertificateHandle certificate_;
};

// A directory removed with everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace tuvo::testing
