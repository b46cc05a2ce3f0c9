/* The floor for one signed request: the GET that `tuvo keys list` sends, made by a small C program
 * with OpenSSL alone (its shared libraries, as any C program would link them). It signs like tuvo,
 * trusts exactly SSL_CERT_FILE and/or SSL_CERT_DIR, verifies the chain and the host name, sends
 * the request with Connection: close and reads the reply to the end. Exit status 0 only for a 200.
 *
 *   tls_floor HOST PORT PATH KEY SECRET
 */
#include <netdb.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/ssl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

static int connect_tcp(const char* host, const char* port) {
    struct addrinfo hints = {.ai_family = AF_UNSPEC, .ai_socktype = SOCK_STREAM};
    struct addrinfo* found = NULL;
    if (getaddrinfo(host, port, &hints, &found) != 0) return -1;
    int fd = -1;
    for (struct addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

static void sign(const char* key, const char* secret, char* timestamp, char* signature) {
    char message[512];
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    snprintf(timestamp, 32, "%lld", (long long)time(NULL));
    snprintf(message, sizeof message, "%s:%s", key, timestamp);
    HMAC(EVP_sha256(), secret, (int)strlen(secret), (const unsigned char*)message, strlen(message),
         digest, &length);
    for (unsigned int i = 0; i < length; ++i) sprintf(signature + 2 * i, "%02x", digest[i]);
}

int main(int argc, char** argv) {
    if (argc != 6) {
        fprintf(stderr, "usage: tls_floor HOST PORT PATH KEY SECRET\n");
        return 2;
    }
    const char *host = argv[1], *port = argv[2], *path = argv[3], *key = argv[4];
    char timestamp[32], signature[2 * EVP_MAX_MD_SIZE + 1];
    sign(key, argv[5], timestamp, signature);

    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, NULL);
    if (!SSL_CTX_load_verify_locations(context, getenv("SSL_CERT_FILE"), getenv("SSL_CERT_DIR")))
        return 1;
    const int fd = connect_tcp(host, port);
    if (fd < 0) return 1;
    SSL* session = SSL_new(context);
    SSL_set_fd(session, fd);
    SSL_set_tlsext_host_name(session, host);
    SSL_set1_host(session, host);
    if (SSL_connect(session) != 1) return 1;

    char request[1024];
    const int length = snprintf(request, sizeof request,
                                "GET %s HTTP/1.1\r\nHost: %s:%s\r\nx-tuvo-key: %s\r\n"
                                "x-tuvo-timestamp: %s\r\nx-tuvo-signature: %s\r\n"
                                "User-Agent: tls_floor\r\nConnection: close\r\n\r\n",
                                path, host, port, key, timestamp, signature);
    if (SSL_write(session, request, length) != length) return 1;
    char reply[16384];
    int ok = 0, got;
    for (int first = 1; (got = SSL_read(session, reply, (int)sizeof reply)) > 0; first = 0) {
        if (first) ok = got >= 13 && strncmp(reply, "HTTP/1.1 200 ", 13) == 0;
        fwrite(reply, 1, (size_t)got, stdout);
    }
    SSL_free(session);
    SSL_CTX_free(context);
    close(fd);
    return ok ? 0 : 1;
}
