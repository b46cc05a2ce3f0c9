/*
 * Builds the service's two kinds of mail as plain values and leaves the sending to Outbox::Send.
 * Names, codes and tokens go in as given, unescaped, so they must be valid before they get here.
 */
#include "server/store/mails.hpp"

#include <string>

#include "build_facts/endpoint.hpp"
#include "server/store/accounts.hpp"

namespace tuvo::server {

Mail InvitationMail(std::string_view email, std::string_view user_name, std::string_view code) {
    std::string body = "Hello " + std::string(user_name) +
                       ",\n\nThanks for signing up to Tuvo IO. Your verification code is:\n\n    " +
                       std::string(code) +
                       "\n\nEnter it when the tuvo client asks for your verification code. The "
                       "code works once.\n";
    // The values follow the field order of Mail: kind, name, address, subject, body. All are
    // strings, so a swapped pair would still compile.
    return {"verification", std::string(user_name), std::string(email),
            "Your Tuvo IO verification code", std::move(body)};
}

Mail PasswordResetMail(const Account& account, std::string_view token) {
    // The token stands in a query here and in a path below, so it must hold only URL-safe
    // characters.
    const std::string link = std::string(account_app_url) + "/reset?token=" + std::string(token);
    // The hour in this text has to match kResetTokenLifetimeSeconds.
    std::string body = "Hello " + account.user_name +
                       ",\n\nSomeone asked to reset the password of the Tuvo IO "
                       "account \"" +
                       account.company +
                       "\". To choose a new password within the next hour, "
                       "open\n\n    " +
                       link + "\n\nor send it to the API:\n\n    POST /v1/account/reset/" +
                       std::string(token) +
                       "  {\"password\": \"...\"}\n\nIf you did not ask for this, ignore "
                       "this mail: your password stays as it is.\n";
    return {"password-reset", account.user_name, account.email, "Reset your Tuvo IO password",
            std::move(body)};
}

}  // namespace tuvo::server
