#pragma once

#include <cstddef>
#include <optional>

#include "platform/https/trust.hpp"
#include "platform/net/http_transport.hpp"

namespace tuvo {

// The most reply body a request keeps. Every reply of the API is a small JSON document (a long
// key list is some tens of kilobytes), so this is far above any real one; it is there so that a
// server that sends without end cannot make the program hold all it sends. A larger reply ends
// the request as a failed connection.
inline constexpr std::size_t kMaxReplyBytes = 64 * 1024 * 1024;

// The real transport: HTTPS (or plain HTTP for the "http" scheme) over a new connection per
// request, closed after the reply. No proxy is used whatever the environment says, no time limit
// applies, and the server's certificate and host name are verified (with SNI). nullopt also when
// the reply body passes kMaxReplyBytes, as soon as it does.
class NetworkTransport final : public HttpTransport {
  public:
    // Trusts the system's authorities, looked up at each request (SystemTrust).
    NetworkTransport() = default;
    explicit NetworkTransport(TrustLocations trust) : trust_(std::move(trust)) {}

    std::optional<HttpResponse> Send(const HttpRequest& request) override;

  private:
    std::optional<TrustLocations> trust_;
};

}  // namespace tuvo
