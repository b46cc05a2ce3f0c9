#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/wide_text_win32.hpp"
#include "platform/https/certificate_check_win32.hpp"

namespace tuvo {

const char kDirectoryListSeparator = ';';

namespace {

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

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Adds the certificates of a PEM file to the store; a file that cannot be read, or a block that
// is no certificate, adds nothing.
void AddPemFile(HCERTSTORE store, const std::filesystem::path& path) {
    const std::string text = ReadWholeFile(path);
    for (std::string_view block : PemCertificates(text)) {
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

// The authorities of the file and of every hashed entry of the directories, in a store of
// their own.
StoreHandle AuthorityStore(const TrustLocations& trust) {
    StoreHandle store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
    if (!store) return nullptr;
    if (!trust.file.empty()) AddPemFile(store.get(), WideFromUtf8(trust.file));
    for (std::string_view dir : DirectoryList(trust.dirs)) {
        std::error_code error;
        for (std::filesystem::directory_iterator entry(WideFromUtf8(dir), error), end;
             !error && entry != end; entry.increment(error)) {
            if (IsHashedCertificateName(Utf8FromWide(entry->path().filename().native()))) {
                AddPemFile(store.get(), entry->path());
            }
        }
    }
    return store;
}

// A chain engine whose only roots are the authorities `trust` names. The size given stops before
// the newest fields: older systems (and Wine) take the exclusive roots only with that size.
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

}  // namespace

// The variables name trust as they do on Linux; without them the authorities are the system's
// own store, which is no file.
TrustLocations SystemTrust() {
    const auto nonEmpty = [](const char* name) -> const char* {
        const char* value = std::getenv(name);
        return value && *value ? value : nullptr;
    };
    return ChooseTrust(nonEmpty("SSL_CERT_FILE"), nonEmpty("SSL_CERT_DIR"), "", "");
}

bool ServerCertificateTrusted(PCCERT_CONTEXT certificate, const std::string& host,
                              const TrustLocations& trust) {
    StoreHandle roots;
    EngineHandle engine;  // none: the system's own roots
    if (!trust.file.empty() || !trust.dirs.empty()) {
        roots = AuthorityStore(trust);
        engine = roots ? ExclusiveEngine(roots.get()) : nullptr;
        if (!engine) return false;
    }
    const ChainHandle chain = ServerChain(static_cast<HCERTCHAINENGINE>(engine.get()), certificate);
    return chain && ChainNamesHost(chain.get(), host);
}

}  // namespace tuvo
