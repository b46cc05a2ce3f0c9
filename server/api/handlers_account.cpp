// Account routes: ping, status, sign-in and password reset.
#include <algorithm>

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
    const HashingGate::Slot slot(call.service.hashing);
    if (!record) passwords.VerifyNothing(password);
    if (!record || !passwords.Verify(password, record->password_hash)) {
        guard.Failed(guarded, call.peer, call.now);
        throw ApiError(401, "Wrong company, e-mail or password");
    }
    guard.Succeeded(guarded);
    const std::string& company = record->account.company;
    return {
        {"jwt", call.service.tokens.Issue(company, call.now, record->account.password_generation)},
        {"company", company}};
}

json HandleResetRequest(const Call& call) {
    const auto record = FindLogin(call.db, call.Text("user"));
    if (!record) throw ApiError(404, "No account with that company name or e-mail address");
    WriteTransaction transaction(call.db);
    const std::string token = CreateResetToken(call.db, record->account.id, call.now);
    transaction.Commit();
    call.service.outbox.Send(PasswordResetMail(record->account, token));
    return json::object();
}

json HandleResetComplete(const Call& call) {
    const std::string& password = call.Text("password");
    if (!IsAcceptablePassword(password)) throw ApiError(400, std::string(kPasswordRule));
    const std::string hash = call.service.passwords.Hash(password);
    WriteTransaction transaction(call.db);
    const auto account_id = ConsumeResetToken(call.db, call.params.Get("token"), call.now);
    if (!account_id) throw ApiError(400, "This reset link is unknown, used or expired");
    SetPasswordHash(call.db, *account_id, hash);
    transaction.Commit();
    return json::object();
}

}  // namespace tuvo::server
