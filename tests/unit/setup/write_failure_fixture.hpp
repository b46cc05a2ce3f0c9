#pragma once

#include <string>

#include "setup/wizard_fixture.hpp"

namespace tuvo::testing {

// A wizard run that signs in with a key pair, up to the writing of the file.
class WriteFailureTest : public WizardTest {
  protected:
    void SignInWithKeys() {
        script.Answer("Are you creating a new account", "n");
        script.Answer(" >> ", "1");
        script.Answer("Company name: ", "acme");
        script.Answer("API Key: ", "k1");
        script.Answer("Secret Key: ", "s1");
        transport.Reply("GET", "/v1/acme/ping", 200, "{}");
    }

    static std::string SignedInScreen() {
        return screen::menu + " >> " + screen::inputApiKeys +
               "Company name: API Key: Secret Key: " + screen::accessCheck +
               "API Authentication Success!" + std::string(18, ' ') +
               "\n\nIt looks like you are ready to go!\n";
    }
};

}  // namespace tuvo::testing
