// Administration subcommands: they work on the database directly, with or without a running
// service (SQLite's locking keeps them apart from it).
#include <cstdio>
#include <filesystem>

#include "server/admin/commands.hpp"
#include "server/admin/password_input.hpp"
#include "server/store/accounts.hpp"
#include "server/store/api_error.hpp"
#include "server/store/clock.hpp"
#include "server/store/invitations.hpp"
#include "server/store/keys.hpp"
#include "server/store/mails.hpp"
#include "server/store/names.hpp"
#include "server/store/outbox.hpp"
#include "server/store/passwords.hpp"
#include "server/store/sqlite.hpp"

namespace tuvo::server {

namespace {

// Without --outbox the result is empty, and RunInvite hands that to Outbox as it is.
std::optional<std::filesystem::path> OutboxDirectory(const Flags& flags) {
    if (auto directory = flags.Optional("outbox")) return std::filesystem::path(*directory);
    return std::nullopt;
}

// Throws the same UsageError that flag parsing does, so a bad value is reported like any other
// command line mistake. Both callers finish these checks before they open the database.
void Require(bool ok, std::string_view message) {
    if (!ok) throw UsageError(std::string(message));
}

}  // namespace

// Stores an invitation, mails its code and prints the same code. The references taken from flags
// point into its map, so they hold for the whole call.
int RunInvite(const Flags& flags) {
    const std::string& email = flags.Required("email");
    const std::string& name = flags.Required("name");
    Require(IsValidEmail(email), "--email needs an e-mail address");
    Require(!name.empty() && IsPlainText(name), "--name needs a name without control characters");
    Database database(flags.Required("db"));
    auto db = database.Connect();
    WriteTransaction transaction(*db);
    const std::string code = CreateInvitation(*db, email, name, UnixNow());
    transaction.Commit();
    // Sent only after the commit, so no mail carries a code whose invitation was not stored. If
    // sending throws, the invitation stays in the database.
    Outbox(OutboxDirectory(flags)).Send(InvitationMail(email, name, code));
    std::printf("%s\n", code.c_str());
    return 0;
}

int RunCreateAccount(const Flags& flags) {
    const std::string& company = flags.Required("company");
    const std::string& email = flags.Required("email");
    const std::string plan_name = flags.Optional("plan").value_or(std::string(kTrialPlan));
    const Plan* plan = FindPlan(plan_name);
    Require(IsValidCompanyName(company), kCompanyNameRule);
    Require(IsValidEmail(email), "--email needs an e-mail address");
    Require(plan != nullptr, "--plan takes io.trial or io.pro");
    // One clock reading serves the sign-up time, the default trial end and the first key, so the
    // three agree.
    const std::int64_t now = UnixNow();
    // value_or fills in only for a missing flag: --trial-ends 0 is accepted and stays 0.
    const std::int64_t trial_ends =
        flags.Integer("trial-ends", 0, INT64_MAX).value_or(now + kTrialSeconds);
    // The company name stands in for a missing --name, and whichever is used must pass the check
    // below.
    const std::string user_name = flags.Optional("name").value_or(company);
    Require(IsPlainText(user_name), "--name needs a name without control characters");
    // Asked for last, once the rest of the command line is known to be good.
    const std::string password = AccountPassword(flags);
    Require(IsAcceptablePassword(password), kPasswordRule);

    Database database(flags.Required("db"));
    const PasswordHasher passwords(Pbkdf2Iterations(flags));
    const Account account{.company = company,
                          .email = email,
                          .user_name = user_name,
                          .plan = plan,
                          .trial_ends = trial_ends,
                          .signed_up = now};
    auto db = database.Connect();
    WriteTransaction transaction(*db);
    // The account and its first key share one transaction, and the key needs the id returned here.
    // An exception before the commit skips both the commit and the printing.
    const std::int64_t id = InsertAccount(*db, account, passwords.Hash(password));
    const KeyPair pair = CreateKey(*db, id, "First key", now);
    transaction.Commit();
    // Printed after the commit, so the pair shown belongs to a stored account. Public key first,
    // then one blank and the secret key.
    std::printf("%s %s\n", pair.public_key.c_str(), pair.secret_key.c_str());
    return 0;
}

int RunSetTrialEnd(const Flags& flags) {
    const std::string& company = flags.Required("company");
    const std::int64_t at = flags.RequiredInteger("at", 0, INT64_MAX);
    Database database(flags.Required("db"));
    auto db = database.Connect();
    WriteTransaction transaction(*db);
    // An unknown company leaves by this exception, ahead of the commit. It is an ApiError and not
    // a UsageError, because the command line itself was well formed.
    if (!SetTrialEnd(*db, company, at)) throw ApiError(404, "no company named " + company);
    transaction.Commit();
    return 0;
}

int RunOutbox(const Flags& flags) {
    const std::filesystem::path directory = flags.Required("outbox");
    // A directory that does not exist counts as an empty outbox: nothing is printed and the exit
    // status is still 0.
    if (std::filesystem::exists(directory)) PrintOutbox(directory, stdout);
    return 0;
}

}  // namespace tuvo::server
