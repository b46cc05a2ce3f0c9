// Account routes: ping, status, sign-in and password reset.
#include <algorithm>
#include <optional>

#include "server/api/handlers.hpp"
#include "server/store/api_error.hpp"
#include "server/store/invitations.hpp"
#include "server/store/mails.hpp"
#include "server/store/names.hpp"
#include "server/store/projects.hpp"

namespace tuvo::server {

namespace {

using nlohmann::json;

json UsageJson(const UsageCounts& counts) {
    return {{"used", counts.used},
            {"rate_limited", counts.rate_limited},
            {"use_limited", counts.use_limited}};
}

}  // namespace

json HandlePing(const Call& call) {
    return {{"company", call.Caller().company}};
}

json HandleStatus(const Call& call) {
    const Account& account = call.Caller();
    UsageMeter& usage = call.service.usage;
    const Plan& plan = *account.plan;
    const std::int64_t trial_left =
        plan.has_trial ? std::max<std::int64_t>(0, account.trial_ends - call.now) : 0;
    return {
        {"account",
         {{"company", account.company},
          {"email", account.email},
          {"signed_up", account.signed_up}}},
        {"subscription", {{"type", plan.name}, {"trial_left", trial_left}, {"level", plan.level}}},
        {"limits", {{"projects", plan.projects}, {"monthly", plan.monthly}, {"rate", plan.rate}}},
        {"usage",
         {{"today", UsageJson(usage.Day(call.db, account.id, call.now))},
          {"this_month", UsageJson(usage.Month(call.db, account.id, call.now))}}},
        {"projects", {{"used", CountProjects(call.db, account.id)}}},
    };
}

json HandleLogin(const Call& call) {
    const std::string& login = call.Text("login");
    const std::string& password = call.Text("password");
    const PasswordHasher& passwords = call.service.passwords;
    const auto record = FindLogin(call.db, login);
    // Failures count against the account, or against the name typed when there is none.
    const std::string guarded = record ? record->account.company : AsciiLower(login);
    LoginGuard& guard = call.service.logins;
    guard.Admit(guarded, call.peer, call.now);
    std::optional<HashingGate::Slot> slot;
    try {
        slot.emplace(call.service.hashing, call.peer);
    } catch (const ApiError&) {
        guard.TurnedAway(call.peer, call.now);
        throw;
    }
    if (!record) passwords.VerifyNothing(password);
    if (!record || !passwords.Verify(password, record->password_hash)) {
        guard.Failed(guarded, call.peer, call.now);
        throw ApiError(401, "Wrong company, e-mail or password");
    }
    guard.Succeeded(guarded, call.peer);
    const std::string& company = record->account.company;
    return {
        {"jwt", call.service.tokens.Issue(company, call.now, record->account.password_generation)},
        {"company", company}};
}

// The answer is the same whether the name is known or not, so that it tells nobody which
// accounts exist; the mail goes out only within the account's share.
json HandleResetRequest(const Call& call) {
    const std::string& user = call.Text("user");
    ResetThrottle& throttle = call.service.resets;
    throttle.Admit(call.peer, call.now);
    const auto record = FindLogin(call.db, user);
    if (!record || !throttle.MayMail(record->account.company, call.now)) return json::object();
    WriteTransaction transaction(call.db);
    const std::string token = CreateResetToken(call.db, record->account.id, call.now);
    transaction.Commit();
    call.service.outbox.Send(PasswordResetMail(record->account, token));
    return json::object();
}

// The password is hashed only for a live link, and through the gate, so that made-up links
// cost the service nothing. The link is taken under the write lock after the hashing: of two
// completions racing with one link, one sets the password.
json HandleResetComplete(const Call& call) {
    const std::string& password = call.Text("password");
    if (!IsAcceptablePassword(password)) throw ApiError(400, std::string(kPasswordRule));
    const std::string& token = call.params.Get("token");
    const ApiError unknown_link(400, "This reset link is unknown, used or expired");
    if (!IsLiveResetToken(call.db, token, call.now)) throw unknown_link;
    const std::string hash = HashThroughGate(call, password);
    WriteTransaction transaction(call.db);
    const auto account_id = ConsumeResetToken(call.db, token, call.now);
    if (!account_id) throw unknown_link;
    SetPasswordHash(call.db, *account_id, hash);
    transaction.Commit();
    return json::object();
}

}  // namespace tuvo::server
