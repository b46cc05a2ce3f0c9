#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "server/api/hashing_gate.hpp"
#include "server/api/login_guard.hpp"
#include "server/api/reset_throttle.hpp"
#include "server/api/router.hpp"
#include "server/store/accounts.hpp"
#include "server/store/outbox.hpp"
#include "server/store/passwords.hpp"
#include "server/store/sqlite.hpp"
#include "server/store/tokens.hpp"
#include "server/store/usage.hpp"

namespace tuvo::server {

// Everything the request handlers share for the life of the service.
struct ServiceContext {
    Database& database;
    TokenIssuer tokens;
    PasswordHasher passwords;
    Outbox outbox;
    UsageMeter usage;
    LoginGuard logins;
    ResetThrottle resets;
    HashingGate hashing;
};

// One request as a handler sees it.
struct Call {
    ServiceContext& service;
    DbSession& db;
    const RouteParams& params;
    const nlohmann::json& body;  // the request's JSON object; {} for an empty body
    const Account* account;      // the authenticated caller, on account routes
    std::int64_t now;
    std::string_view peer;  // the client's IP address

    const Account& Caller() const { return *account; }
    // A required text member of the body; 400 when it is missing or not a text.
    const std::string& Text(const char* member) const;
};

// A new password's stored hash, made in a slot of the hashing gate (503 when none is free).
std::string HashThroughGate(const Call& call, std::string_view password);

// A handler gives the body of the 200 reply or throws ApiError: as a JSON value, or, for the
// listings that grow with an account, as the JSON text itself, written row by row.
using JsonHandler = nlohmann::json (*)(const Call&);
using TextHandler = std::string (*)(const Call&);
using Handler = std::variant<JsonHandler, TextHandler>;

enum class Access {
    kAnonymous,
    kAccount,  // signed or token; admitted and counted by the usage meter
};

struct Route {
    RoutePattern pattern;
    Access access;
    Handler handler;
};

// The API below /v1.
std::span<const Route> ApiRoutes();

}  // namespace tuvo::server
