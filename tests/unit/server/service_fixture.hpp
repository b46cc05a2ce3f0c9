#pragma once

// A service database in a throwaway directory, the accounts and keys the tests need in it, and
// the shared service state that handlers run with.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "server/api/service.hpp"
#include "server/store/accounts.hpp"
#include "server/store/plans.hpp"
#include "server/store/sqlite.hpp"
#include "support/scratch.hpp"

namespace tuvo::testing {

// 2023-11-14T22:13:20Z.
inline constexpr std::int64_t kNow = 1'700'000'000;

class ScratchDatabase {
  public:
    server::Database& Get() { return database_; }

    // A company on `plan`, signed up at kNow; its e-mail address is company@example.com.
    server::Account AddAccount(std::string_view company, std::string_view plan,
                               std::int64_t trial_ends = kNow + server::kTrialSeconds) {
        server::Account account{.company = std::string(company),
                                .email = std::string(company) + "@example.com",
                                .user_name = std::string(company),
                                .plan = server::FindPlan(plan),
                                .trial_ends = trial_ends,
                                .signed_up = kNow};
        auto db = database_.Connect();
        server::WriteTransaction transaction(*db);
        account.id = server::InsertAccount(*db, account, "unused password hash");
        transaction.Commit();
        return account;
    }

    // A key pair of the account with a secret the test chooses.
    void AddKey(const server::Account& account, std::string_view public_key,
                std::string_view secret) {
        database_.Connect()->Execute(
            "INSERT INTO api_keys (company_id, public_key, secret, description, created) "
            "VALUES (?, ?, ?, '', ?)",
            account.id, public_key, secret, kNow);
    }

  private:
    ScratchDirectory directory_;
    server::Database database_{directory_ / "service.db"};
};

// The state the running service shares between requests, on a scratch database.
class ScratchService : public ScratchDatabase {
  public:
    server::ServiceContext& Context() { return context_; }

    // Runs a handler as `account` would reach it: authenticated, with the route's parameters.
    // A reply the handler writes as text is read back, so every reply compares as a value.
    nlohmann::json Run(server::Handler handler, const server::Account& account,
                       const server::RouteParams& params, std::int64_t now) {
        auto db = Get().Connect();
        const server::Call call{context_, *db, params,     nlohmann::json::object(),
                                &account, now, "127.0.0.1"};
        if (const auto* text = std::get_if<server::TextHandler>(&handler)) {
            return nlohmann::json::parse((*text)(call));
        }
        return std::get<server::JsonHandler>(handler)(call);
    }

  private:
    server::ServiceContext context_{Get(),
                                    server::TokenIssuer("service-secret"),
                                    server::PasswordHasher(1),
                                    server::Outbox(std::nullopt),
                                    server::UsageMeter(Get()),
                                    {},
                                    {},
                                    {}};
};

}  // namespace tuvo::testing
