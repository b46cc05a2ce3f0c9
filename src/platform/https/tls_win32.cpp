#include <windows.h>
// windows.h first: the headers below rely on its types. The credentials that name TLS versions to
// leave out (SCHANNEL_USE_BLACKLISTS) take the UNICODE_STRING of subauth.h.
#include <subauth.h>
#define SCHANNEL_USE_BLACKLISTS
#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>

#include <algorithm>
#include <cstring>

#include "platform/core/wide_text_win32.hpp"
#include "platform/https/certificate_check_win32.hpp"
#include "platform/https/tls.hpp"

namespace tuvo {
namespace {

// Appends what one read brings to `bytes`; false at the end of the stream or on a failure.
bool ReceiveMore(Connection& stream, std::string& bytes) {
    char buffer[16 * 1024];
    const std::size_t received = stream.Read(buffer, sizeof buffer);
    bytes.append(buffer, received);
    return received > 0;
}

// What the session asks of Schannel: a stream with its records protected, the buffers for the
// handshake allocated by Schannel, no client certificate picked on the user's behalf, and the
// server's certificate left to us to check (see ServerCertificateTrusted).
constexpr ULONG kContextRequest = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                                  ISC_REQ_CONFIDENTIALITY | ISC_REQ_EXTENDED_ERROR |
                                  ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                                  ISC_REQ_USE_SUPPLIED_CREDS | ISC_REQ_MANUAL_CRED_VALIDATION;
constexpr DWORD kCredentialFlags =
    SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS | SCH_USE_STRONG_CRYPTO;

// Client credentials for TLS 1.2 and later. Systems older than Windows 10 1809 know only the
// older form, which cannot name TLS 1.3; there the credentials are for TLS 1.2.
bool AcquireClientCredentials(CredHandle& credentials) {
    TLS_PARAMETERS parameters{};
    parameters.grbitDisabledProtocols =
        SP_PROT_SSL2_CLIENT | SP_PROT_SSL3_CLIENT | SP_PROT_TLS1_0_CLIENT | SP_PROT_TLS1_1_CLIENT;
    SCH_CREDENTIALS current{};
    current.dwVersion = SCH_CREDENTIALS_VERSION;
    current.dwFlags = kCredentialFlags;
    current.cTlsParameters = 1;
    current.pTlsParameters = &parameters;
    SCHANNEL_CRED older{};
    older.dwVersion = SCHANNEL_CRED_VERSION;
    older.dwFlags = kCredentialFlags;
    older.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
    for (void* form : {static_cast<void*>(&current), static_cast<void*>(&older)}) {
        if (AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W),
                                      SECPKG_CRED_OUTBOUND, nullptr, form, nullptr, nullptr,
                                      &credentials, nullptr) == SEC_E_OK) {
            return true;
        }
    }
    return false;
}

SecBuffer Buffer(unsigned long type, void* data = nullptr, std::size_t size = 0) {
    return SecBuffer{static_cast<unsigned long>(size), type, data};
}

// A TLS session over a connection on Schannel. It holds the records received but not yet decrypted
// and the plain text decrypted but not yet read.
class SchannelSession final : public Connection {
  public:
    SchannelSession(std::unique_ptr<Connection> stream, const std::string& host)
        : stream_(std::move(stream)), target_(WideFromUtf8(host)) {}

    ~SchannelSession() override {
        if (hasContext_) DeleteSecurityContext(&context_);
        if (hasCredentials_) FreeCredentialsHandle(&credentials_);
    }
    SchannelSession(const SchannelSession&) = delete;
    SchannelSession& operator=(const SchannelSession&) = delete;

    // The handshake, naming the host (SNI), then the check of the server's certificate: true
    // only when the connection may carry the caller's bytes.
    bool Start(const std::string& host, const TrustLocations& trust) {
        hasCredentials_ = AcquireClientCredentials(credentials_);
        return hasCredentials_ && Handshake({}) && PeerTrusted(host, trust) &&
               QueryContextAttributesW(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_) == SEC_E_OK;
    }

    bool WriteAll(std::string_view bytes) override {
        std::string record;
        while (!bytes.empty()) {
            const std::size_t length = std::min<std::size_t>(bytes.size(), sizes_.cbMaximumMessage);
            record.assign(sizes_.cbHeader + length + sizes_.cbTrailer, '\0');
            char* header = record.data();
            std::memcpy(header + sizes_.cbHeader, bytes.data(), length);
            SecBuffer parts[] = {
                Buffer(SECBUFFER_STREAM_HEADER, header, sizes_.cbHeader),
                Buffer(SECBUFFER_DATA, header + sizes_.cbHeader, length),
                Buffer(SECBUFFER_STREAM_TRAILER, header + sizes_.cbHeader + length,
                       sizes_.cbTrailer),
                Buffer(SECBUFFER_EMPTY),
            };
            SecBufferDesc message{SECBUFFER_VERSION, 4, parts};
            if (EncryptMessage(&context_, 0, &message, 0) != SEC_E_OK) return false;
            // The trailer may come out shorter than its room.
            const std::size_t sealed = parts[0].cbBuffer + parts[1].cbBuffer + parts[2].cbBuffer;
            if (!stream_->WriteAll({header, sealed})) return false;
            bytes.remove_prefix(length);
        }
        return true;
    }

    std::size_t Read(char* buffer, std::size_t size) override {
        while (plainOffset_ == plain_.size()) {
            if (!DecryptRecord()) return 0;
        }
        const std::size_t length = std::min(size, plain_.size() - plainOffset_);
        std::memcpy(buffer, plain_.data() + plainOffset_, length);
        plainOffset_ += length;
        return length;
    }

  private:
    // Runs the handshake to its end, starting from the bytes the server already sent (none for a
    // new session; a renegotiation starts from the record that asked for it). The bytes the server
    // sent after it stay for the first record.
    bool Handshake(std::string received) {
        for (;;) {
            SecBuffer input[] = {Buffer(SECBUFFER_TOKEN, received.data(), received.size()),
                                 Buffer(SECBUFFER_EMPTY)};
            SecBufferDesc inputs{SECBUFFER_VERSION, 2, input};
            SecBuffer output[] = {Buffer(SECBUFFER_TOKEN)};
            SecBufferDesc outputs{SECBUFFER_VERSION, 1, output};
            ULONG granted = 0;
            const SECURITY_STATUS status = InitializeSecurityContextW(
                &credentials_, hasContext_ ? &context_ : nullptr, target_.data(), kContextRequest,
                0, 0, hasContext_ ? &inputs : nullptr, 0, &context_, &outputs, &granted, nullptr);
            if (status == SEC_E_INCOMPLETE_MESSAGE) {
                if (!ReceiveMore(*stream_, received)) return false;
                continue;
            }
            if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED) return false;
            hasContext_ = true;
            if (!SendToken(output[0])) return false;
            received.erase(0, received.size() - ExtraSize(input[1]));
            if (status == SEC_E_OK) {
                encrypted_ = std::move(received);
                return true;
            }
            if (received.empty() && !ReceiveMore(*stream_, received)) return false;
        }
    }

    static std::size_t ExtraSize(const SecBuffer& buffer) {
        return buffer.BufferType == SECBUFFER_EXTRA ? buffer.cbBuffer : 0;
    }

    bool SendToken(SecBuffer& token) {
        if (token.pvBuffer == nullptr) return true;
        const bool sent =
            stream_->WriteAll({static_cast<const char*>(token.pvBuffer), token.cbBuffer});
        FreeContextBuffer(token.pvBuffer);
        return sent;
    }

    bool PeerTrusted(const std::string& host, const TrustLocations& trust) {
        PCCERT_CONTEXT certificate = nullptr;
        if (QueryContextAttributesW(&context_, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) !=
                SEC_E_OK ||
            certificate == nullptr) {
            return false;
        }
        const bool trusted = ServerCertificateTrusted(certificate, host, trust);
        CertFreeCertificateContext(certificate);
        return trusted;
    }

    // Decrypts the next record into the plain text, receiving until a whole one is there; false
    // at the end of the session (the server's close or the stream's end) or on a failure.
    bool DecryptRecord() {
        for (;;) {
            if (!encrypted_.empty()) {
                SecBuffer parts[] = {Buffer(SECBUFFER_DATA, encrypted_.data(), encrypted_.size()),
                                     Buffer(SECBUFFER_EMPTY), Buffer(SECBUFFER_EMPTY),
                                     Buffer(SECBUFFER_EMPTY)};
                SecBufferDesc message{SECBUFFER_VERSION, 4, parts};
                const SECURITY_STATUS status = DecryptMessage(&context_, &message, 0, nullptr);
                if (status == SEC_E_OK) return TakeRecord(parts);
                // After TLS 1.3's handshake the server may send more of it (session tickets).
                if (status == SEC_I_RENEGOTIATE) {
                    if (!Handshake(Extra(parts))) return false;
                    continue;
                }
                if (status != SEC_E_INCOMPLETE_MESSAGE) return false;  // closed or failed
            }
            if (!ReceiveMore(*stream_, encrypted_)) return false;
        }
    }

    static std::string Extra(const SecBuffer (&parts)[4]) {
        for (const SecBuffer& part : parts) {
            if (part.BufferType == SECBUFFER_EXTRA) {
                return {static_cast<const char*>(part.pvBuffer), part.cbBuffer};
            }
        }
        return {};
    }

    // Moves the decrypted text of a record (decrypted in place) to the plain text, and keeps what
    // followed the record.
    bool TakeRecord(const SecBuffer (&parts)[4]) {
        plain_.clear();
        plainOffset_ = 0;
        for (const SecBuffer& part : parts) {
            if (part.BufferType == SECBUFFER_DATA) {
                plain_.assign(static_cast<const char*>(part.pvBuffer), part.cbBuffer);
            }
        }
        encrypted_ = Extra(parts);
        return true;
    }

    std::unique_ptr<Connection> stream_;
    std::wstring target_;
    CredHandle credentials_{};
    CtxtHandle context_{};
    bool hasCredentials_ = false;
    bool hasContext_ = false;
    SecPkgContext_StreamSizes sizes_{};
    std::string encrypted_;
    std::string plain_;
    std::size_t plainOffset_ = 0;
};

}  // namespace

std::unique_ptr<Connection> StartTls(std::unique_ptr<Connection> stream, const std::string& host,
                                     const TrustLocations& trust) {
    auto session = std::make_unique<SchannelSession>(std::move(stream), host);
    if (!session->Start(host, trust)) return nullptr;
    return session;
}

}  // namespace tuvo
