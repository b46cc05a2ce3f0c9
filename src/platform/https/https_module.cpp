/*
 * Lends callers a static transport through a C-linkage function; they must not delete it.
 */
#include "platform/net/https_module.hpp"

#include "platform/https/network_transport.hpp"

extern "C" tuvo::HttpTransport* tuvo_https_transport() {
    static tuvo::NetworkTransport transport;
    return &transport;
}
