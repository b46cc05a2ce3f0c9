#include "platform/core/io.hpp"
#include "platform/https/connection.hpp"

namespace tuvo {

// tuvo.exe makes no connection yet: every request ends as one that could not connect, and
// standard error says why.
std::unique_ptr<Connection> Connect(const std::string& host, int port, const TrustLocations*) {
    err() << "Cannot connect to " << host << ":" << port
          << ": this build of tuvo.exe has no network transport\n";
    return nullptr;
}

}  // namespace tuvo
