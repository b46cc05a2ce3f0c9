#pragma once

#include "platform/net/http_transport.hpp"

// The HTTPS transport is built as a module of its own (libtuvo-https.so beside the executable)
// and loaded on the first request: TLS, OpenSSL's start-up work and the HTTP library then cost
// nothing to a run that sends no request, such as a help page.

inline constexpr const char* kHttpsModuleName = "libtuvo-https.so";
inline constexpr const char* kHttpsModuleEntry = "tuvo_https_transport";

// The module's entry point: the process-wide network transport.
extern "C" tuvo::HttpTransport* tuvo_https_transport();
