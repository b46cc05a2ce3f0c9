#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tuvo::server {

// How long a client may take, and how much it may ask.
struct FrontLimits {
    // From the first byte of a request (or the connection, for the first) to its last.
    std::chrono::milliseconds request_deadline{10'000};
    // A kept-alive connection with no request under way is closed after this long.
    std::chrono::milliseconds keep_alive_idle{5'000};
    // Requests served on one connection before it closes, so that none lives on for ever.
    std::size_t keep_alive_requests = 100;
    // To send one reply (or a refusal) to a client that reads slowly or not at all.
    std::chrono::milliseconds write_deadline{5'000};
    // After a stop, for the requests under way to be answered.
    std::chrono::milliseconds drain{5'000};
    // Beyond it new connections wait in the listen queue.
    std::size_t max_connections = 512;
};

// What the front hands work to.
struct FrontHandlers {
    // Serves one whole request read from the stream, writing its reply there; `last` asks for
    // a reply that closes the connection. Sets `closed` when the request asked to close it.
    std::function<void(httplib::Stream& stream, bool last, bool& closed)> serve;
    // Logs a request refused before it was whole and gives the JSON body of its reply.
    std::function<std::string(std::string_view method, std::string_view target, int status,
                              std::chrono::steady_clock::duration elapsed)>
        refuse;
};

// The network side of the service: one thread that accepts TLS connections and reads each
// request whole (within the limits of RequestFramer and the deadlines above) before a worker
// thread serves it from memory; the reply goes back out through this thread too. A worker
// therefore never waits on a client: slow, idle or silent clients hold a connection slot and a
// little memory, never a worker, and the workers take whole requests in the order they became
// whole, so every connection gets its turn.
class ConnectionFront {
  public:
    ConnectionFront(SSL_CTX& tls, FrontLimits limits, FrontHandlers handlers, std::size_t workers);
    ~ConnectionFront();
    ConnectionFront(const ConnectionFront&) = delete;
    ConnectionFront& operator=(const ConnectionFront&) = delete;

    // Listens on host:port; throws when that fails.
    void Listen(const std::string& host, int port);
    // Serves until Stop, then answers the requests under way (for up to limits.drain) and
    // returns.
    void Run();
    // From any thread, also a signal watcher.
    void Stop();

  private:
    struct Connection;
    class Loop;

    SSL_CTX& tls_;
    FrontLimits limits_;
    FrontHandlers handlers_;
    std::size_t workers_;
    int listener_ = -1;
    int wake_ = -1;  // an eventfd: Stop and finished workers wake the loop
    std::atomic<bool> stop_requested_ = false;
};

}  // namespace tuvo::server
