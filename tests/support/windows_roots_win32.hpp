#pragma once

// Puts certificates among the root authorities that Windows itself trusts, and takes them out
// again: for tests of the trust that Windows keeps.

#include <windows.h>
// windows.h first: wincrypt.h relies on its types.
#include <wincrypt.h>

#include <string>
#include <string_view>

#include "platform/https/trust.hpp"

namespace tuvo::testing {

namespace windows_roots {

inline bool Change(HCERTSTORE store, std::string_view der, bool add) {
    const auto* bytes = reinterpret_cast<const BYTE*>(der.data());
    const auto size = static_cast<DWORD>(der.size());
    if (add) {
        return CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, bytes, size,
                                                CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    }
    PCCERT_CONTEXT certificate = CertCreateCertificateContext(X509_ASN_ENCODING, bytes, size);
    if (!certificate) return false;
    PCCERT_CONTEXT stored = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0,
                                                       CERT_FIND_EXISTING, certificate, nullptr);
    CertFreeCertificateContext(certificate);
    return stored && CertDeleteCertificateFromStore(stored);  // which frees `stored`
}

}  // namespace windows_roots

// Adds (or removes) the certificates of a PEM text to the local machine's trusted roots, in the
// registry store that holds them (under Wine the system store "Root" finds but does not delete);
// false when the text holds none, one to remove is not there, or the store refuses one.
inline bool ChangeWindowsRoots(const std::string& pem, bool add) {
    const auto blocks = PemCertificates(pem);
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0,
                                     CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    if (!store) return false;
    bool changed = !blocks.empty();
    for (std::string_view block : blocks) {
        const auto length = static_cast<DWORD>(block.size());
        DWORD size = 0;
        CryptStringToBinaryA(block.data(), length, CRYPT_STRING_BASE64HEADER, nullptr, &size,
                             nullptr, nullptr);
        std::string der(size, '\0');
        changed =
            CryptStringToBinaryA(block.data(), length, CRYPT_STRING_BASE64HEADER,
                                 reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr) &&
            windows_roots::Change(store, der, add) && changed;
    }
    CertCloseStore(store, 0);
    return changed;
}

}  // namespace tuvo::testing
