#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/front/http_request.hpp"

namespace tuvo::server {

// How long a client may take, and how many connections the front keeps.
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
    std::size_t max_connections = 512;
    // Of one peer address, so that the rest stays for others.
    std::size_t max_connections_per_peer = 448;
};

// What the front hands work to.
struct FrontHandlers {
    // Serves one whole request, on a worker thread.
    std::function<HttpReply(const HttpRequest& request)> serve;
    // Logs a request that is refused unserved (not whole in time, over a limit, or waiting when
    // the service stops) and gives the JSON body of its reply; called on any thread.
    std::function<std::string(std::string_view method, std::string_view target, int status,
                              std::chrono::steady_clock::duration elapsed)>
        refuse;
    // Told of SIGINT or SIGTERM, as the front begins to stop.
    std::function<void(int signal)> stopping;
};

// The HTTPS side of the service. One thread per core (a lane) takes its share of the connections,
// given out in turn, through their TLS handshakes and reads each request whole (RequestReader,
// the deadlines above) with reads that hold no thread while they wait; a connection stays on its
// lane's thread alone. A pool of worker threads serves whole requests in the order they became
// whole, and each reply goes back to the connection's thread to be sent. So slow, idle or silent
// clients hold a connection slot and a little memory, never a worker, and no worker touches a
// connection.
//
// When every slot (or the peer's share of them) is taken, a new connection takes the slot of the
// oldest connection that holds no request being served: a handshake or a request not yet whole,
// or an idle one; without such a connection new ones wait in the listen queue. A connection that
// has had its last reply and waits for the client to close holds a slot but no share of its
// peer's. When the process runs out of descriptors, the oldest connection that holds no request
// makes room in the same way, and accepting pauses briefly instead of failing again at once.
//
// On SIGINT or SIGTERM it stops taking connections and closes those that wait for a request.
// A connection goes on with what has already arrived of its next request, as one being served
// does after its reply: a whole request gets 503, part of one 503 too, without waiting for the
// rest. The requests under way are answered for up to `drain` (requests not yet taken by a
// worker get 503), then Run returns.
class HttpFront {
  public:
    // Throws when the certificate chain and key (PEM files) cannot be used.
    HttpFront(const std::string& cert, const std::string& key, FrontLimits limits,
              FrontHandlers handlers, std::size_t workers);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Listens on host:port; throws when that fails.
    void Listen(const std::string& host, int port);
    // Serves until SIGINT or SIGTERM, then drains and returns.
    void Run();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tuvo::server
