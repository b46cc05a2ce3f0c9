/* The Windows floor for one signed request: the GET that `tuvo.exe keys list` sends, made by a
 * small C program with what Windows has. It signs on CNG like tuvo.exe, connects over Schannel with
 * the server's certificate left to the program (as tuvo.exe does), then checks it the same way:
 * a chain engine whose only roots are the certificates of SSL_CERT_FILE (a PEM bundle), the chain
 * for server authentication, its own trust status and the SSL policy naming the host. It sends the
 * request with Connection: close and reads the reply to the end. Exit status 0 only for a 200.
 *
 *   tls_floor_win32.exe HOST PORT PATH KEY SECRET
 */
#include <winsock2.h>
#include <ws2tcpip.h>
/* winsock2.h before windows.h; the Schannel headers take windows.h's types. */
#include <bcrypt.h>
#include <wincrypt.h>
#include <windows.h>
#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* main drives the helpers in a fixed order: sign the key and time, acquire credentials, connect,
   shake hands, check the certificate, and only then encrypt and send the request. The socket from
   connect_tcp carries every later step, and Winsock is started there, so no other socket call may
   come before it. Bytes the handshake reads past its own end go into main's `records` buffer,
   where the decrypting loop picks them up before reading more. A failed step after signing ends
   the program with status 1. */
static SOCKET connect_tcp(const char* host, const char* port) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return INVALID_SOCKET;
    struct addrinfo hints = {.ai_family = AF_UNSPEC, .ai_socktype = SOCK_STREAM};
    struct addrinfo* found = NULL;
    if (getaddrinfo(host, port, &hints, &found) != 0) return INVALID_SOCKET;
    SOCKET fd = INVALID_SOCKET;
    /* Tries the resolved addresses in order and stops at the first that connects; a socket that
       fails to connect is closed and reset to INVALID_SOCKET, which keeps the loop going. */
    for (struct addrinfo* a = found; a && fd == INVALID_SOCKET; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd != INVALID_SOCKET && connect(fd, a->ai_addr, (int)a->ai_addrlen) != 0) {
            closesocket(fd);
            fd = INVALID_SOCKET;
        }
    }
    freeaddrinfo(found);
    return fd;
}

/* Writes the Unix time as decimal text and the HMAC-SHA256 of "key:timestamp", keyed with the
   secret, as lowercase hex. `timestamp` needs room for 32 bytes and `signature` for 65: 64 digits
   and the terminator. */
static void sign(const char* key, const char* secret, char* timestamp, char* signature) {
    char message[512];
    unsigned char digest[32];
    snprintf(timestamp, 32, "%lld", (long long)time(NULL));
    snprintf(message, sizeof message, "%s:%s", key, timestamp);
    BCRYPT_ALG_HANDLE algorithm = NULL;
    BCRYPT_HASH_HANDLE hash = NULL;
    /* A CNG call that fails leaves this empty string instead of uninitialised bytes. */
    signature[0] = '\0';
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, NULL,
                                                    BCRYPT_ALG_HANDLE_HMAC_FLAG)))
        return;
    if (BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, NULL, 0, (PUCHAR)secret,
                                        (ULONG)strlen(secret), 0)) &&
        BCRYPT_SUCCESS(BCryptHashData(hash, (PUCHAR)message, (ULONG)strlen(message), 0)) &&
        BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, sizeof digest, 0))) {
        /* Each byte becomes two digits at offset 2 * i, and each terminator is overwritten by the
           next pair; the last byte, i = 31, fills 62 and 63 and ends the string at 64. */
        for (int i = 0; i < 32; ++i) sprintf(signature + 2 * i, "%02x", digest[i]);
    }
    /* The hash object has to go before the provider it was created from. */
    if (hash) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
}

/* The whole of a file, NUL-terminated; NULL when it cannot be read. */
static char* read_file(const char* name) {
    /* Binary mode keeps the size from ftell equal to the bytes fread delivers, with no newline
       translation. */
    FILE* file = fopen(name, "rb");
    if (!file) return NULL;
    fseek(file, 0, SEEK_END);
    const long size = ftell(file);
    fseek(file, 0, SEEK_SET);
    char* text = malloc((size_t)size + 1);
    const size_t got = text ? fread(text, 1, (size_t)size, file) : 0;
    fclose(file);
    if (text) text[got] = '\0';
    return text;
}

/* A memory store holding the certificates of a PEM bundle. */
static HCERTSTORE authority_store(const char* bundle) {
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, NULL);
    char* text = bundle ? read_file(bundle) : NULL;
    /* Without a readable bundle the store comes back empty, so the chain engine built on it has no
       root to accept. */
    if (!store || !text) return store;
    static const char begin[] = "-----BEGIN CERTIFICATE-----", end[] = "-----END CERTIFICATE-----";
    for (char* block = strstr(text, begin); block; block = strstr(block, begin)) {
        char* stop = strstr(block, end);
        if (!stop) break;
        /* Moves past the end marker so that the decoder gets the whole block: sizeof counts the
           terminator, hence 26 - 1 = 25 characters. */
        stop += sizeof end - 1;
        BYTE der[16384];
        /* CryptStringToBinaryA reads the capacity from `size` and writes the decoded length back,
           so it is set afresh for each block. A certificate over 16384 bytes fails to decode and
           is skipped. */
        DWORD size = sizeof der;
        if (CryptStringToBinaryA(block, (DWORD)(stop - block), CRYPT_STRING_BASE64HEADER, der,
                                 &size, NULL, NULL)) {
            /* A certificate that appears twice in the bundle keeps its first entry and is not an
               error. */
            CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der, size,
                                             CERT_STORE_ADD_USE_EXISTING, NULL);
        }
        block = stop;
    }
    free(text);
    return store;
}

/* The check tuvo.exe makes after the handshake: a chain to one of the bundle's authorities, valid
 * for server authentication now, its own status clean, and the certificate naming the host. */
static int certificate_trusted(PCCERT_CONTEXT certificate, const char* host, const char* bundle) {
    HCERTSTORE roots = authority_store(bundle);
    CERT_CHAIN_ENGINE_CONFIG config = {0};
    /* The size stops just before dwExclusiveFlags, which tells the API that the structure reaches
       as far as the exclusive stores, hExclusiveRoot among them. */
    config.cbSize = offsetof(CERT_CHAIN_ENGINE_CONFIG, dwExclusiveFlags);
    config.hExclusiveRoot = roots;
    HCERTCHAINENGINE engine = NULL;
    if (!roots || !CertCreateCertificateChainEngine(&config, &engine)) return 0;
    LPSTR usage[] = {(LPSTR)szOID_PKIX_KP_SERVER_AUTH};
    CERT_CHAIN_PARA para = {.cbSize = sizeof para};
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usage;
    PCCERT_CHAIN_CONTEXT chain = NULL;
    int trusted = 0;
    /* The certificate's own store holds the intermediates the server sent, which lets the chain be
       built up to a root. The call also succeeds for a chain that is not trusted, so the error
       status has to be tested separately. */
    if (CertGetCertificateChain(engine, certificate, NULL, certificate->hCertStore, &para, 0, NULL,
                                &chain) &&
        chain->TrustStatus.dwErrorStatus == CERT_TRUST_NO_ERROR) {
        wchar_t name[256];
        MultiByteToWideChar(CP_UTF8, 0, host, -1, name, 256);
        HTTPSPolicyCallbackData server = {
            .cbSize = sizeof server, .dwAuthType = AUTHTYPE_SERVER, .pwszServerName = name};
        CERT_CHAIN_POLICY_PARA policy = {.cbSize = sizeof policy, .pvExtraPolicyPara = &server};
        CERT_CHAIN_POLICY_STATUS status = {.cbSize = sizeof status};
        /* The return value only says that the policy could be evaluated; the verdict, including a
           host name mismatch, is in status.dwError. */
        trusted =
            CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status) &&
            status.dwError == 0;
    }
    if (chain) CertFreeCertificateChain(chain);
    CertFreeCertificateChainEngine(engine);
    CertCloseStore(roots, 0);
    return trusted;
}

/* send may take only part of the bytes, so this advances and repeats until all are gone. Gives 1
   on success, also for size 0, and 0 once send fails. */
static int send_all(SOCKET fd, const char* bytes, unsigned long size) {
    while (size > 0) {
        const int sent = send(fd, bytes, (int)size, 0);
        if (sent <= 0) return 0;
        bytes += sent;
        size -= (unsigned long)sent;
    }
    return 1;
}

/* The handshake as tuvo.exe runs it (TLS 1.2, the certificate left to the program); the bytes
 * the server sent after it stay in `extra`. */
static int handshake(SOCKET fd, CredHandle* credentials, CtxtHandle* context, wchar_t* target,
                     char* extra, unsigned long* extra_size) {
    /* ISC_REQ_ALLOCATE_MEMORY makes Schannel allocate each output token, which is why the loop
       frees them with FreeContextBuffer. With manual validation a completed handshake says nothing
       about the certificate; main has to call certificate_trusted. */
    const ULONG request = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                          ISC_REQ_CONFIDENTIALITY | ISC_REQ_EXTENDED_ERROR |
                          ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_USE_SUPPLIED_CREDS |
                          ISC_REQ_MANUAL_CRED_VALIDATION;
    char received[65536];
    unsigned long size = 0;
    for (int started = 0;;) {
        /* The second, empty buffer is where Schannel reports unconsumed input, by changing its
           type to SECBUFFER_EXTRA. */
        SecBuffer input[2] = {{size, SECBUFFER_TOKEN, received}, {0, SECBUFFER_EMPTY, NULL}};
        SecBufferDesc inputs = {SECBUFFER_VERSION, 2, input};
        SecBuffer output[1] = {{0, SECBUFFER_TOKEN, NULL}};
        SecBufferDesc outputs = {SECBUFFER_VERSION, 1, output};
        ULONG granted = 0;
        /* The first call has neither a context nor input and produces the opening message; later
           calls pass the context it created and the bytes received. */
        const SECURITY_STATUS status = InitializeSecurityContextW(
            credentials, started ? context : NULL, target, request, 0, 0, started ? &inputs : NULL,
            0, context, &outputs, &granted, NULL);
        /* Part of a message has arrived: the bytes stay in place and more are appended before the
           same call is repeated. If the buffer is full, recv is asked for 0 bytes and the
           handshake fails. */
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            const int got = recv(fd, received + size, (int)(sizeof received - size), 0);
            if (got <= 0) return 0;
            size += (unsigned long)got;
            continue;
        }
        if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED) return 0;
        started = 1;
        if (output[0].pvBuffer) {
            const int sent = send_all(fd, output[0].pvBuffer, output[0].cbBuffer);
            FreeContextBuffer(output[0].pvBuffer);
            if (!sent) return 0;
        }
        /* Unconsumed bytes sit at the end of the input and move to the front: of 5000 bytes with
           1200 left over, those from offset 3800 go to offset 0. The ranges can overlap, hence
           memmove. */
        const unsigned long left = input[1].BufferType == SECBUFFER_EXTRA ? input[1].cbBuffer : 0;
        memmove(received, received + size - left, left);
        size = left;
        if (status == SEC_E_OK) {
            memcpy(extra, received, size);
            *extra_size = size;
            return 1;
        }
        /* Reads only when nothing is left over; otherwise recv could block waiting for a message
           that is already in the buffer. */
        if (size == 0) {
            const int got = recv(fd, received, (int)sizeof received, 0);
            if (got <= 0) return 0;
            size = (unsigned long)got;
        }
    }
}

int main(int argc, char** argv) {
    if (argc != 6) {
        fprintf(stderr, "usage: tls_floor_win32 HOST PORT PATH KEY SECRET\n");
        return 2;
    }
    const char *host = argv[1], *port = argv[2], *path = argv[3], *key = argv[4];
    char timestamp[32], signature[65];
    sign(key, argv[5], timestamp, signature);

    /* Restricts the connection to TLS 1.2 and leaves certificate validation to the program,
       matching the request flags in handshake. */
    SCHANNEL_CRED older = {.dwVersion = SCHANNEL_CRED_VERSION,
                           .grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT,
                           .dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS |
                                      SCH_USE_STRONG_CRYPTO};
    CredHandle credentials;
    if (AcquireCredentialsHandleW(NULL, (wchar_t*)UNISP_NAME_W, SECPKG_CRED_OUTBOUND, NULL, &older,
                                  NULL, NULL, &credentials, NULL) != SEC_E_OK)
        return 1;
    const SOCKET fd = connect_tcp(host, port);
    if (fd == INVALID_SOCKET) return 1;
    wchar_t target[256];
    MultiByteToWideChar(CP_UTF8, 0, host, -1, target, 256);
    CtxtHandle context;
    static char records[65536];
    unsigned long buffered = 0;
    if (!handshake(fd, &credentials, &context, target, records, &buffered)) return 1;
    PCCERT_CONTEXT certificate = NULL;
    /* This check stands before the request is built and sent, so the key and signature go only to
       a server whose certificate passed. */
    if (QueryContextAttributesW(&context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) !=
            SEC_E_OK ||
        !certificate_trusted(certificate, host, getenv("SSL_CERT_FILE")))
        return 1;
    CertFreeCertificateContext(certificate);
    SecPkgContext_StreamSizes sizes;
    if (QueryContextAttributesW(&context, SECPKG_ATTR_STREAM_SIZES, &sizes) != SEC_E_OK) return 1;

    char request[1024];
    const int length = snprintf(request, sizeof request,
                                "GET %s HTTP/1.1\r\nHost: %s:%s\r\nx-tuvo-key: %s\r\n"
                                "x-tuvo-timestamp: %s\r\nx-tuvo-signature: %s\r\n"
                                "User-Agent: tls_floor\r\nConnection: close\r\n\r\n",
                                path, host, port, key, timestamp, signature);
    char record[2048];
    /* EncryptMessage works in place and needs header, data and trailer side by side. With a 5-byte
       header and a 300-byte request, the data starts at record + 5 and the trailer at record +
       305. */
    SecBuffer parts[4] = {
        {sizes.cbHeader, SECBUFFER_STREAM_HEADER, record},
        {(unsigned long)length, SECBUFFER_DATA, record + sizes.cbHeader},
        {sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record + sizes.cbHeader + length},
        {0, SECBUFFER_EMPTY, NULL}};
    memcpy(record + sizes.cbHeader, request, (size_t)length);
    SecBufferDesc message = {SECBUFFER_VERSION, 4, parts};
    /* The lengths are summed after encryption because EncryptMessage may set a trailer shorter
       than the maximum in `sizes`. */
    if (EncryptMessage(&context, 0, &message, 0) != SEC_E_OK ||
        !send_all(fd, record, parts[0].cbBuffer + parts[1].cbBuffer + parts[2].cbBuffer))
        return 1;

    /* The reply, one record at a time, until the server closes. */
    int ok = 0, first = 1;
    for (;;) {
        /* Starting as incomplete sends an empty buffer straight to recv. */
        SECURITY_STATUS status = SEC_E_INCOMPLETE_MESSAGE;
        if (buffered > 0) {
            SecBuffer in[4] = {{buffered, SECBUFFER_DATA, records},
                               {0, SECBUFFER_EMPTY, NULL},
                               {0, SECBUFFER_EMPTY, NULL},
                               {0, SECBUFFER_EMPTY, NULL}};
            SecBufferDesc sealed = {SECBUFFER_VERSION, 4, in};
            status = DecryptMessage(&context, &sealed, 0, NULL);
            if (status == SEC_E_OK) {
                unsigned long left = 0;
                char* rest = NULL;
                /* DecryptMessage retypes the four buffers, so plaintext and leftover bytes are
                   found by type, not by position. */
                for (int i = 0; i < 4; ++i) {
                    if (in[i].BufferType == SECBUFFER_DATA) {
                        /* Only the first piece of plaintext decides the exit status: it must hold
                           at least the 13 characters of "HTTP/1.1 200 ". */
                        if (first)
                            ok = in[i].cbBuffer >= 13 &&
                                 !strncmp(in[i].pvBuffer, "HTTP/1.1 200 ", 13);
                        first = 0;
                        fwrite(in[i].pvBuffer, 1, in[i].cbBuffer, stdout);
                    }
                    if (in[i].BufferType == SECBUFFER_EXTRA) {
                        rest = in[i].pvBuffer;
                        left = in[i].cbBuffer;
                    }
                }
                /* Done after the plaintext is written out, since decryption happens inside
                   `records` and this move overwrites it. The leftover may already hold a whole
                   record, so the loop tries it before receiving again. */
                if (left) memmove(records, rest, left);
                buffered = left;
                continue;
            }
            if (status != SEC_E_INCOMPLETE_MESSAGE) break; /* closed, or more handshake */
        }
        const int got = recv(fd, records + buffered, (int)(sizeof records - buffered), 0);
        if (got <= 0) break;
        buffered += (unsigned long)got;
    }
    DeleteSecurityContext(&context);
    FreeCredentialsHandle(&credentials);
    closesocket(fd);
    return ok ? 0 : 1;
}
