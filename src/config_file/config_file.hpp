#pragma once

#include <string>

namespace tuvo {

// The configuration record that the setup wizard writes as the configuration file.
struct Config {
    std::string Company;
    std::string Key;
    std::string Secret;
};

// The current user's home directory (account record, else $HOME) followed by "/.tuvo-io.yaml".
std::string DefaultConfig();

// The exact file text: three lines "company: ...", "key: ...", "secret: ...".
std::string SerializeConfig(const Config& config);

// Writes the file atomically with mode 0600 (temporary file in the same directory, synced, then
// renamed over the path). Empty on success, else the system's message for the failure.
std::string WriteConfigFile(const std::string& path, const Config& config);

// Loads the settings store from the --config path or the search in the home directory and
// switches the environment look-up on. False when no file is found or it cannot be read or
// parsed.
bool LoadConfiguration(const std::string& cfgFile);

}  // namespace tuvo
