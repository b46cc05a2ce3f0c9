#pragma once

#include <string_view>

namespace tuvo::server {

// One line on standard error, prefixed with the UTC time, written whole even when threads
// log at once. Callers never pass secrets: no key secret, signature, token, code or password.
void LogLine(std::string_view text);

}  // namespace tuvo::server
