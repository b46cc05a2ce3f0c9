#pragma once

#include <optional>

#include "platform/https/trust.hpp"
#include "platform/net/http_transport.hpp"

namespace tuvo {

// The real transport: HTTPS (or plain HTTP for the "http" scheme) over a new connection per
// request, closed after the reply. No proxy is used whatever the environment says, no time limit
// applies, and the server's certificate and host name are verified (with SNI) before the request
// goes out. The reply is read as HttpReplyReader frames it, so it is bounded by kMaxReplyBody.
class NetworkTransport final : public HttpTransport {
  public:
    // Trusts the system's authorities, looked up at each request (SystemTrust).
    NetworkTransport() = default;
    explicit NetworkTransport(TrustLocations trust) : trust_(std::move(trust)) {}

    std::optional<HttpResponse> Send(const HttpRequest& request) override;

  private:
    std::optional<TrustLocations> trust_;
};

// The process-wide transport: a NetworkTransport trusting the system's authorities (replaceable
// in tests with ScopedOverride<HttpTransport>).
HttpTransport& httpTransport();

}  // namespace tuvo
