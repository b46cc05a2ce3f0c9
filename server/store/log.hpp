#pragma once

#include <string>
#include <string_view>

namespace tuvo::server {

// One line on standard error, prefixed with the UTC time, written whole even when threads
// log at once. Callers never pass secrets: no key secret, signature, token, code or password.
void LogLine(std::string_view text);

// Text from a client as a log field: one line of printable ASCII, every other byte as '?', so
// that no request can end a log line early or send a terminal control sequence to its reader.
std::string Printable(std::string_view text);

}  // namespace tuvo::server
