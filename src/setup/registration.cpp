/*
 * Registers a new account in a fixed order: verification code, confirmation of the address,
 * organisation name, password, sign-up, key pair. The accepted code travels through all the steps,
 * because each sign-up attempt sends it again. When a name is taken, SignupError and CompanyTaken
 * repeat the attempt with the same code and password. The returned Config carries the name that
 * finally succeeded.
 */
#include "setup/registration.hpp"

#include <utility>

#include "api/keys.hpp"
#include "build_facts/endpoint.hpp"
#include "platform/core/exit.hpp"
#include "platform/core/io.hpp"
#include "platform/text/printable.hpp"
#include "presentation/output.hpp"
#include "setup/ask.hpp"
#include "setup/login.hpp"

namespace tuvo {
namespace {

// The service's reason for an organisation name that is already in use.
constexpr std::string_view kNameTaken = "username_taken";

}  // namespace

Config AccountCreate() {
    Title("Verification code");
    Paragraph(
        "We emailed you a verification code to the email address you entered on our site. We "
        "need it to make sure we know you. I mean, you could be anybody right? If you don't have "
        "a code you can get one by heading to " +
        std::string(signup_site_url));
    std::string code = AskLine("Please enter that code now: ");
    SignupRequestStruct check = ValidateCode(code);
    // The long explanation appears once, after the first refusal; further refusals repeat only the
    // short question, and ValidateCode prints the error each time.
    if (!check.Success) {
        Paragraph(
            "We're going to need you to enter that again. Or go get one by entering your email "
            "address at " +
            std::string(signup_site_url) + " and we'll email you a new one.");
        while (!check.Success) {
            // Overwrites `code`, so that SignupComplete gets the accepted one and not the first
            // one typed.
            code = AskLine("Validation code: ");
            check = ValidateCode(code);
        }
    }
    PrintLine("");
    // The address comes from the service: shown so that it cannot drive the terminal.
    PrintLine("Registering for email address: " + Highlight(Printable(check.Email)));
    PrintLine("");
    // Declining ends the program before Signup has been called.
    if (!AskYesNo("Continue registering this address")) Exit(0);
    return SignupComplete(code);
}

SignupRequestStruct ValidateCode(const std::string& code) {
    SignupRequestStruct check = Signup_Code_Check(code);
    if (!check.Success) Error("That code isn't valid :( ");
    return check;
}

Config SignupComplete(const std::string& code) {
    std::string company = SetCompany();
    const std::string password = SetPassword();
    SignupRequestStruct reply = Signup(code, company, password);
    if (!reply.Success) {
        SignupOutcome outcome = SignupError(code, std::move(company), password, std::move(reply));
        // The reply and the name are both replaced, as the user may have chosen another name. If
        // "acme" was taken and "acme-2" accepted, the keys below must be made for "acme-2".
        reply = std::move(outcome.reply);
        company = std::move(outcome.company);
    }
    // The reply is a success by now: SignupError returns on nothing else, and its token authorises
    // the key request.
    const KeyStructNew keys = GenerateAPIKey(reply.Jwt, company);
    return {company, keys.PublicKey, keys.SecretKey};
}

std::string SetCompany() {
    Title("Organization Name");
    Paragraph(
        "We need a name for your organization. All projects you create will belong to this "
        "organization. The organization name must be between 3 and 20 characters and only a-z "
        "0-9 underscore and hyphen characters allowed. This name is not visible to your users, "
        "it's merely used to manage your account with us, and to identify yourself for API "
        "calls.");
    return AskLine("Organization name: ");
}

std::string SetPassword() {
    // A mismatch discards both entries and starts again from the title, so a typing error in the
    // first one can be corrected too.
    while (true) {
        Title("Password");
        std::string password = AskSecret("Enter a password: ");
        if (AskSecret("Confirm password: ") == password) return password;
        Error("Passwords don't match, try again!");
    }
}

SignupOutcome SignupError(const std::string& code, std::string company, const std::string& password,
                          SignupRequestStruct failed) {
    SignupOutcome outcome{std::move(failed), std::move(company)};
    // A loop rather than mutual recursion, so any number of taken names costs no stack.
    while (!outcome.reply.Success) {
        // Only a taken name can be cured by asking again; for other reasons the service's message
        // is shown and the program ends.
        if (outcome.reply.Message != kNameTaken) {
            Error(outcome.reply.Message);
            Exit(0);
        }
        // Replaces reply and name in one step, so the name always belongs to the reply beside it.
        outcome = CompanyTaken(code, password);
    }
    return outcome;
}

SignupOutcome CompanyTaken(const std::string& code, const std::string& password) {
    Error("That company name is not available. Let's give that another shot!");
    std::string company = AskLine("Organization name: ");
    SignupRequestStruct reply = Signup(code, company, password);
    return {std::move(reply), std::move(company)};
}

}  // namespace tuvo
