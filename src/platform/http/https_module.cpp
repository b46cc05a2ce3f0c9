/*
 * Exports one static NetworkTransport, built on first call, with C linkage.
 */
#include "platform/http/https_module.hpp"

#include "platform/http/network_transport.hpp"

extern "C" tuvo::HttpTransport* tuvo_https_transport() {
    static tuvo::NetworkTransport transport;
    return &transport;
}
