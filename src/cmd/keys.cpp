/*
 * Defines the `keys` command group and attaches it.
 */
#include "cmd/keys.hpp"

#include "cmd/keys_create.hpp"
#include "cmd/keys_delete.hpp"
#include "cmd/keys_list.hpp"

namespace tuvo {

const cli::CommandRecord keysCmd{"keys", "Manage API key", "Manage API key"};

void AddKeysCommands(cli::Command& root) {
    // The sub-commands are added to the returned group, not to the root.
    cli::Command& keys = root.Add(keysCmd);
    keys.Add(createCmd);
    keys.Add(deleteCmd);
    keys.Add(listCmd);
}

}  // namespace tuvo
