// Asks Windows whether it trusts the Authenticode signature of a file, as it does before it runs a
// downloaded program: verify_trust FILE. Prints "trusted", or "not trusted: <status>" with the
// status's name where it is one of the usual ones, and exits 0 only when the file is trusted.
// Revocation is not checked: the test authorities publish no revocation lists.

#include <windows.h>
// windows.h first: the others rely on its types.
#include <shellapi.h>
#include <softpub.h>
#include <wintrust.h>

#include <cstdio>

namespace {

struct NamedStatus {
    LONG status;
    const char* name;
};

constexpr NamedStatus kStatusNames[] = {
    {TRUST_E_NOSIGNATURE, "TRUST_E_NOSIGNATURE"},
    {TRUST_E_BAD_DIGEST, "TRUST_E_BAD_DIGEST"},
    {TRUST_E_CERT_SIGNATURE, "TRUST_E_CERT_SIGNATURE"},
    {TRUST_E_NO_SIGNER_CERT, "TRUST_E_NO_SIGNER_CERT"},
    {TRUST_E_SUBJECT_NOT_TRUSTED, "TRUST_E_SUBJECT_NOT_TRUSTED"},
    {TRUST_E_SUBJECT_FORM_UNKNOWN, "TRUST_E_SUBJECT_FORM_UNKNOWN"},
    {TRUST_E_PROVIDER_UNKNOWN, "TRUST_E_PROVIDER_UNKNOWN"},
    {static_cast<LONG>(CERT_E_UNTRUSTEDROOT), "CERT_E_UNTRUSTEDROOT"},
    {static_cast<LONG>(CERT_E_CHAINING), "CERT_E_CHAINING"},
    {static_cast<LONG>(CERT_E_EXPIRED), "CERT_E_EXPIRED"},
    {static_cast<LONG>(CERT_E_WRONG_USAGE), "CERT_E_WRONG_USAGE"},
    {static_cast<LONG>(CRYPT_E_SECURITY_SETTINGS), "CRYPT_E_SECURITY_SETTINGS"},
};

const char* StatusName(LONG status) {
    for (const auto& named : kStatusNames) {
        if (named.status == status) return named.name;
    }
    return "unknown status";
}

LONG VerifyTrust(const wchar_t* path) {
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = path;
    WINTRUST_DATA trust{};
    trust.cbStruct = sizeof trust;
    trust.dwUIChoice = WTD_UI_NONE;
    trust.fdwRevocationChecks = WTD_REVOKE_NONE;
    trust.dwUnionChoice = WTD_CHOICE_FILE;
    trust.pFile = &file;
    trust.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    trust.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    return status;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 2) {
        std::fputs("usage: verify_trust FILE\n", stderr);
        return 2;
    }
    const LONG status = VerifyTrust(arguments[1]);
    LocalFree(arguments);
    if (status == ERROR_SUCCESS) {
        std::puts("trusted");
        return 0;
    }
    std::printf("not trusted: 0x%08lX %s\n", static_cast<unsigned long>(status),
                StatusName(status));
    return 1;
}
