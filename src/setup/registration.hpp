#pragma once

#include <string>

#include "api/signup.hpp"
#include "config_file/config_file.hpp"

// The new-account side of the setup wizard: checks the mailed verification code, signs the
// organisation up and creates its first key pair.

namespace tuvo {

// A sign-up reply and the organisation name it was made with.
struct SignupOutcome {
    SignupRequestStruct reply;
    std::string company;
};

// The whole registration dialogue; gives the organisation name and the new key pair.
Config AccountCreate();
// Checks the code with the service; a code it does not accept is reported before returning.
SignupRequestStruct ValidateCode(const std::string& code);
// With the accepted code: organisation name, password, sign-up and the first key pair.
Config SignupComplete(const std::string& code);
std::string SetCompany();
// Asks twice until both entries are equal.
std::string SetPassword();
// Handles a failed sign-up until one succeeds: a taken name asks for another, any other reason
// is shown and ends the program with status 0.
SignupOutcome SignupError(const std::string& code, std::string company, const std::string& password,
                          SignupRequestStruct failed);
// Asks for another organisation name and signs up again with the same code and password; gives
// that attempt, whether or not it succeeded.
SignupOutcome CompanyTaken(const std::string& code, const std::string& password);

}  // namespace tuvo
