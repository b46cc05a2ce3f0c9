/*
 * Signs in a user who already has an account. LoginExisting prints a table of options and
 * LoginSelector runs the function of the row that matches the answer. Two of the paths return a
 * Config for the caller to store, and the third ends the program. GenerateAPIKey passes the
 * company and token to the key request through the shared settings.
 */
#include "setup/login.hpp"

#include <string_view>

#include "api/account.hpp"
#include "api/request.hpp"
#include "cmd/keys_create.hpp"
#include "platform/core/exit.hpp"
#include "platform/core/io.hpp"
#include "platform/settings/settings.hpp"
#include "platform/term/progress.hpp"
#include "platform/text/case.hpp"
#include "presentation/output.hpp"
#include "setup/ask.hpp"

namespace tuvo {
namespace {

struct MenuOption {
    std::string_view choice;
    std::string_view label;
    Config (*run)();
};

// One table serves both the printed menu and the matching, so a new row shows up in both, but the
// error text in LoginSelector names the choices by hand. The lambda needs no return statement
// because ResetPassword never comes back.
constexpr MenuOption menu[] = {
    {"1", "Enter API keys", LoginAPIKeys},
    {"2", "Enter login/password and create new a new set of API keys", LoginAccount},
    {"3", "Send a password reset link so I can try (2)", []() -> Config { ResetPassword(); }},
};

}  // namespace

Config LoginExisting() {
    PrintLine("");
    Title("Pick a login/config option");
    PrintLine("");
    for (const MenuOption& option : menu) {
        out() << ' ' << option.choice << ") " << option.label << '\n';
    }
    PrintLine("");
    return LoginSelector();
}

Config LoginSelector() {
    while (true) {
        // The answer is compared as given: " 1" or "1 " typed at a console is not a choice.
        const std::string answer = AskLine(" >> ");
        for (const MenuOption& option : menu) {
            // There is no way back to the menu from here: a path either returns its Config or ends
            // the program.
            if (answer == option.choice) return option.run();
        }
        Error("Uh, that's not a valid option. You have to enter 1 2 or 3 only");
    }
}

Config LoginAPIKeys() {
    Title("Input API Keys");
    Paragraph(
        "So you have your API keys. Awesome! We just need you to share them and we will set up "
        "your account");
    // Lowered before the check, so the form that was tested is also the one returned.
    const std::string company = ToLower(AskLine("Company name: "));
    const std::string key = AskLine("API Key: ");
    const std::string secret = AskSecret("Secret Key: ");
    if (!TestConnection(company, key, secret)) {
        PrintLine("Unfortunately we couldn't verify the API keys you entered..");
        Exit(0);
    }
    return {company, key, secret};
}

Config LoginAccount() {
    Title("Account login");
    Paragraph(
        "Enter your company name/email and password and we'll create new API keys for the CLI. ");
    const std::string login = AskLine("Company (or email): ");
    const std::string password = AskSecret("Password: ");
    const AuthStruct auth = Account_Login(login, password);
    if (!auth.Success) {
        Error("Couldn't log you in: " + auth.Message);
        Exit(0);
    }
    const KeyStructNew keys = GenerateAPIKey(auth.Jwt, auth.Company);
    // The company is taken from the reply, since the user may have typed an email address instead.
    return {auth.Company, keys.PublicKey, keys.SecretKey};
}

void ResetPassword() {
    Title("Request password reset link");
    Paragraph(
        "If for whatever reason you can't seem to figure out your password we'll be happy to "
        "email you a link that you can use to reset your password. Just enter your email or "
        "company name below, check your email, click the link and follow the instructions.");
    const std::string user = AskLine("Email or Company: ");
    const bool found = Account_Password_Reset(user).Success;
    // Returns to the start of the line and overwrites it with blanks, so nothing left there shows
    // beside the result.
    out() << '\r' << std::string(indicator_blanks::kResetNotice, ' ') << '\n';
    PrintLine(found ? "We found your account and sent you a reset email!"
                    : "Sadly we could not find that account...");
    PrintLine("");
    Exit(0);
}

KeyStructNew GenerateAPIKey(const std::string& token, const std::string& company) {
    // Both overrides must come before Key_Create, which receives only the label as an argument.
    // They are not undone here.
    settings().Override("company", company);
    settings().Override("token", token);
    KeyStructNew keys = Key_Create("CLI generated key");
    PrintNewKey(keys.PublicKey, keys.SecretKey);
    return keys;
}

}  // namespace tuvo
