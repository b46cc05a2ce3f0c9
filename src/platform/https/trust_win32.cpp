#include <cstdlib>

#include "platform/https/trust.hpp"

namespace tuvo {

// The variables name trust as they do on Linux; without them the authorities are the system's
// own store, which is no file.
TrustLocations SystemTrust() {
    const auto nonEmpty = [](const char* name) -> const char* {
        const char* value = std::getenv(name);
        return value && *value ? value : nullptr;
    };
    return ChooseTrust(nonEmpty("SSL_CERT_FILE"), nonEmpty("SSL_CERT_DIR"), "", "");
}

}  // namespace tuvo
