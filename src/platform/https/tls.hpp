#pragma once

#include <memory>
#include <string>

#include "platform/https/connection.hpp"
#include "platform/https/trust.hpp"

namespace tuvo {

// A TLS session over `stream`: the handshake names `host` (SNI), and the server's certificate
// chain must lead to an authority of `trust` and name the host before the session is given out.
// nullptr when the handshake or the check fails.
std::unique_ptr<Connection> StartTls(std::unique_ptr<Connection> stream, const std::string& host,
                                     const TrustLocations& trust);

}  // namespace tuvo
