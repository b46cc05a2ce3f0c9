#pragma once

#include <memory>
#include <string>

#include "platform/https/connection.hpp"

namespace tuvo {

// A TCP connection to the first address of `host` that accepts one (every address the name
// resolves to is tried in turn); nullptr when none does.
std::unique_ptr<Connection> ConnectTcp(const std::string& host, int port);

}  // namespace tuvo
