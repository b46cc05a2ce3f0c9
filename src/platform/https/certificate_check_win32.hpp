#pragma once

#include <windows.h>
// windows.h first: wincrypt.h relies on its types.
#include <wincrypt.h>

#include <string>

#include "platform/https/trust.hpp"

namespace tuvo {

// Whether a server's certificate (with the intermediates it sent, in its store) leads to an
// authority the system trusts or to one that `trust` adds, is valid for server authentication
// now, and names `host`.
bool ServerCertificateTrusted(PCCERT_CONTEXT certificate, const std::string& host,
                              const TrustLocations& trust);

}  // namespace tuvo
