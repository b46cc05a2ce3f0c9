#include <cstddef>
#include <filesystem>
#include <optional>

#include "platform/core/wide_text_win32.hpp"
#include "platform/https/certificate_check_win32.hpp"
#include "platform/os/environment.hpp"
#include "platform/os/files.hpp"

namespace tuvo {

const char kDirectoryListSeparator = ';';

namespace {

// A bundle of every public authority is a few hundred kilobytes; this leaves room for far more.
constexpr std::size_t kMaxPemFileSize = 16 * 1024 * 1024;

// Closes a certificate store or chain engine when it goes.
struct StoreClose {
    void operator()(HCERTSTORE store) const { CertCloseStore(store, 0); }
};
struct EngineFree {
    void operator()(HCERTCHAINENGINE engine) const { CertFreeCertificateChainEngine(engine); }
};
struct ChainFree {
    void operator()(PCCERT_CHAIN_CONTEXT chain) const { CertFreeCertificateChain(chain); }
};
using StoreHandle = std::unique_ptr<void, StoreClose>;
using EngineHandle = std::unique_ptr<void, EngineFree>;
using ChainHandle = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFree>;

// Adds the certificates of a PEM file to the store; a file that cannot be read, or a block that
// is no certificate, adds nothing.
void AddPemFile(HCERTSTORE store, const std::string& path) {
    const std::optional<std::string> text = ReadRegularFile(path, kMaxPemFileSize);
    if (!text) return;
    for (std::string_view block : PemCertificates(*text)) {
        const DWORD blockSize = static_cast<DWORD>(block.size());
        DWORD size = 0;
        if (!CryptStringToBinaryA(block.data(), blockSize, CRYPT_STRING_BASE64HEADER, nullptr,
                                  &size, nullptr, nullptr)) {
            continue;
        }
        std::string der(size, '\0');
        if (CryptStringToBinaryA(block.data(), blockSize, CRYPT_STRING_BASE64HEADER,
                                 reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr)) {
            CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING,
                                             reinterpret_cast<const BYTE*>(der.data()), size,
                                             CERT_STORE_ADD_USE_EXISTING, nullptr);
        }
    }
}

// The authorities of the file and of every hashed entry of the directories, in a store of their
// own; nullptr when they name none that could be read.
StoreHandle AddedAuthorities(const TrustLocations& trust) {
    if (trust.file.empty() && trust.dirs.empty()) return nullptr;
    StoreHandle store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
    if (!store) return nullptr;
    if (!trust.file.empty()) AddPemFile(store.get(), trust.file);
    for (std::string_view dir : DirectoryList(trust.dirs)) {
        std::error_code error;
        for (std::filesystem::directory_iterator entry(WideFromUtf8(dir), error), end;
             !error && entry != end; entry.increment(error)) {
            if (IsHashedCertificateName(Utf8FromWide(entry->path().filename().native()))) {
                AddPemFile(store.get(), Utf8FromWide(entry->path().native()));
            }
        }
    }
    if (CertEnumCertificatesInStore(store.get(), nullptr) == nullptr) return nullptr;
    return store;
}

// A chain engine whose only roots are those of `roots`. The size given stops before the newest
// fields: older systems (and Wine) take the exclusive roots only with that size.
EngineHandle ExclusiveEngine(HCERTSTORE roots) {
    CERT_CHAIN_ENGINE_CONFIG config{};
    config.cbSize = offsetof(CERT_CHAIN_ENGINE_CONFIG, dwExclusiveFlags);
    config.hExclusiveRoot = roots;
    HCERTCHAINENGINE engine = nullptr;
    if (!CertCreateCertificateChainEngine(&config, &engine)) return nullptr;
    return EngineHandle(engine);
}

ChainHandle ServerChain(HCERTCHAINENGINE engine, PCCERT_CONTEXT certificate) {
    LPSTR serverAuthentication[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = serverAuthentication;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    if (!CertGetCertificateChain(engine, certificate, nullptr, certificate->hCertStore, &para, 0,
                                 nullptr, &chain)) {
        return nullptr;
    }
    return ChainHandle(chain);
}

// The server-authentication policy: the chain's root is trusted, and the certificate names the
// host. The chain's own status is read as well, because Wine's policy passes a chain that ends
// at an untrusted certificate.
bool ChainNamesHost(PCCERT_CHAIN_CONTEXT chain, const std::string& host) {
    if (chain->TrustStatus.dwErrorStatus != CERT_TRUST_NO_ERROR) return false;
    std::wstring serverName = WideFromUtf8(host);
    HTTPSPolicyCallbackData server{};
    server.cbSize = sizeof server;
    server.dwAuthType = AUTHTYPE_SERVER;
    server.pwszServerName = serverName.data();
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &server;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    return CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status) &&
           status.dwError == 0;
}

// Whether the certificate passes with the roots of the engine (null: the system's own engine).
bool TrustedBy(HCERTCHAINENGINE engine, PCCERT_CONTEXT certificate, const std::string& host) {
    const ChainHandle chain = ServerChain(engine, certificate);
    return chain && ChainNamesHost(chain.get(), host);
}

}  // namespace

// The variables are read as UTF-16 from the process's own environment, so a path in any script
// works; without them the system's store is the only source of authorities.
TrustLocations SystemTrust() {
    return {.file = EnvironmentVariable("SSL_CERT_FILE").value_or(""),
            .dirs = EnvironmentVariable("SSL_CERT_DIR").value_or("")};
}

// The added authorities cannot stand in for the system's roots, which a chain engine only takes
// whole (its "restricted" roots are a subset of them, its additional stores trust nothing), so
// they get an engine of their own: a chain passes when either engine passes it. Theirs goes first,
// since it needs nothing beyond this machine; the system's engine, unchanged, keeps everything
// Windows does for its own roots (the ones it fetches on demand, the administrator's policies).
bool ServerCertificateTrusted(PCCERT_CONTEXT certificate, const std::string& host,
                              const TrustLocations& trust) {
    if (const StoreHandle added = AddedAuthorities(trust)) {
        const EngineHandle engine = ExclusiveEngine(added.get());
        if (engine && TrustedBy(static_cast<HCERTCHAINENGINE>(engine.get()), certificate, host)) {
            return true;
        }
    }
    return TrustedBy(nullptr, certificate, host);
}

}  // namespace tuvo
