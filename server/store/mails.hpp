/*
 * Declares the functions that turn a recipient and a code or token into a Mail.
 */
#pragma once

#include <string_view>

#include "server/store/outbox.hpp"

namespace tuvo::server {

struct Account;

Mail InvitationMail(std::string_view email, std::string_view user_name, std::string_view code);
Mail PasswordResetMail(const Account& account, std::string_view token);

}  // namespace tuvo::server
