#pragma once

#include <string>

#include "api/keys.hpp"
#include "platform/cli/command.hpp"

namespace tuvo {

extern const cli::CommandRecord listCmd;

// The key table, after an empty line. The configured key is marked as current; the first bytes
// of each description keep their blanks unbreakable, as many as the console width allows.
std::string KeyListTable(const KeyList& keys, const std::string& currentKey, int consoleWidth);
void printKeyList(const KeyList& keys);

}  // namespace tuvo
