#pragma once

#include <string>

#include "api/keys.hpp"
#include "config_file/config_file.hpp"

// The sign-in side of the setup wizard: the menu and its three paths, and the key pair
// generation that the login path shares with the registration dialogue.

namespace tuvo {

// Prints the sign-in menu and runs the chosen path.
Config LoginExisting();
// Reads the menu choice, asking again until it is exactly "1", "2" or "3".
Config LoginSelector();
// Choice 1: company, key and secret as typed, checked against the service.
Config LoginAPIKeys();
// Choice 2: signs in and creates a new key pair for the account the service names.
Config LoginAccount();
// Choice 3: asks the service to mail a reset link; always ends the program with status 0.
[[noreturn]] void ResetPassword();

// Creates a key pair for the company with the authentication token alone and prints it. The token
// lives only in the in-memory settings; it is never written or shown.
KeyStructNew GenerateAPIKey(const std::string& token, const std::string& company);

}  // namespace tuvo
