// Sign-up routes: checking a verification code and creating the account it invites.
#include "server/api/handlers.hpp"
#include "server/store/api_error.hpp"
#include "server/store/invitations.hpp"
#include "server/store/names.hpp"

namespace tuvo::server {

namespace {

using nlohmann::json;

Invitation UnusedInvitation(const Call& call, const std::string& code) {
    auto invitation = FindInvitation(call.db, code);
    if (!invitation) throw ApiError(404, "Unknown verification code");
    if (invitation->used) throw ApiError(410, "This verification code has already been used");
    return std::move(*invitation);
}

}  // namespace

json HandleCheckSignupCode(const Call& call) {
    const Invitation invitation = UnusedInvitation(call, call.params.Get("code"));
    return {{"user", {{"email", invitation.email}, {"name", invitation.user_name}}}};
}

json HandleSignup(const Call& call) {
    const std::string& code = call.Text("code");
    const std::string& company = call.Text("company");
    const std::string& password = call.Text("password");
    const Invitation invitation = UnusedInvitation(call, code);
    if (!IsValidCompanyName(company)) throw ApiError(400, std::string(kCompanyNameRule));
    if (!IsAcceptablePassword(password)) throw ApiError(400, std::string(kPasswordRule));

    const Account account{.company = company,
                          .email = invitation.email,
                          .user_name = invitation.user_name,
                          .plan = FindPlan(kTrialPlan),
                          .trial_ends = call.now + kTrialSeconds,
                          .signed_up = call.now};
    const std::string password_hash = HashThroughGate(call, password);
    WriteTransaction transaction(call.db);
    // Checked again under the write lock: of sign-ups racing with one code, one gets the
    // account and the others learn that the code is used. A refused name rolls this back.
    if (!ConsumeInvitation(call.db, code, call.now)) {
        throw ApiError(410, "This verification code has already been used");
    }
    InsertAccount(call.db, account, password_hash);
    transaction.Commit();
    return {{"jwt", call.service.tokens.Issue(company, call.now)}};
}

}  // namespace tuvo::server
