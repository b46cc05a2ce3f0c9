/*
 * Fetches the account status and prints it as one report. AccountStatusReport joins the text of
 * the section functions in a fixed order, and those build their lines from Line, LimitLine and
 * highlightInt. Nothing is written until the whole text is ready.
 */
#include "cmd/status.hpp"

#include "build_facts/endpoint.hpp"
#include "cmd/local_time.hpp"
#include "platform/core/io.hpp"
#include "platform/text/printable.hpp"
#include "presentation/output.hpp"

namespace tuvo {
namespace {

// The 128-bit integer is a compiler extension; the keyword keeps pedantic builds from warning
// about it.
__extension__ using Wide = __int128;

// Needed because std::to_string has no 128-bit overload. Digits are collected from the lowest up,
// the sign last, and the text is then turned round.
std::string WideDecimal(Wide value) {
    const bool negative = value < 0;
    std::string reversed;
    // The body runs once even for 0, which therefore gives "0" and not an empty text.
    do {
        const int digit = static_cast<int>(value % 10);
        // The remainder takes the sign of the value, so -37 yields -7 and then -3. Negating each
        // digit avoids negating the value itself, which would overflow for the lowest one.
        reversed += static_cast<char>('0' + (digit < 0 ? -digit : digit));
        value /= 10;
    } while (value != 0);
    if (negative) reversed += '-';
    return std::string(reversed.rbegin(), reversed.rend());
}

// "Projects: 10 30% used". The share is count * 100 / limit rounded toward zero, computed in 128
// bits so that no 64-bit count can overflow; a limit of 0 has no share, so the line ends after
// the limit.
std::string LimitLine(std::string_view label, std::int64_t limit, std::int64_t count) {
    std::string line = std::string(label) + highlightInt(limit);
    // A count of 2 with a limit of 3 gives 200 / 3, shown as 66%. The share isn't capped: 12 of 10
    // shows 120%.
    if (limit != 0) line += " " + WideDecimal(Wide{count} * 100 / limit) + "% used";
    return line + "\n";
}

std::string Line(std::string_view label, std::string_view value) {
    return std::string(label) + std::string(value) + "\n";
}

std::string AccountSection(const AccountInfoStruct& account) {
    return TitleText("Account Info") + Line("Company:   ", Highlight(Printable(account.Company))) +
           Line("Email:     ", Highlight(Printable(account.Email))) +
           Line("Signed up: ", Highlight(LocalDateTime(account.SignedUp)));
}

// Only a trial has anything to say here: when it ends and where to upgrade.
std::string SubscriptionSection(const SubscriptionInfoStruct& subscription) {
    std::string section = TitleText("Subscription Status");
    // The type has to match exactly; any other subscription gets the title alone.
    if (subscription.Type != "io.trial") return section;
    return section + Line("Status:      ", Highlight("Trial")) +
           Line("Expires in:  ", Highlight(SecsToReadable(subscription.TrialLeft))) + "\n" +
           "Visit " + Highlight(account_app_url) + " to upgrade\n";
}

// The monthly limit is compared with this month's use. The rate has no count to set against it, so
// it is shown without a share.
std::string LimitsSection(const AccountStatusStruct& status) {
    return TitleText("Account Limits") +
           LimitLine("Projects: ", status.Limits.Projects, status.ProjectCount) +
           LimitLine("API Hits: ", status.Limits.Monthly, status.Usage.ThisMonth.Used) +
           Line("API Rate: ", highlightInt(status.Limits.Rate));
}

std::string UsageSection(const UsageStruct& usage) {
    return TitleText("Current Usage") +
           Line("API usage month: ", highlightInt(usage.ThisMonth.Used)) +
           Line("API usage today: ", highlightInt(usage.Today.Used));
}

// The month's overages, under a warning title, when there are any.
std::string OverageSection(const UsageItemStruct& month) {
    // Zero and negative counts both mean no overage. The empty text then leaves no trace of the
    // section, not even its title.
    if (month.UseLimited <= 0 && month.RateLimited <= 0) return "";
    std::string section = TitleText("account overages");
    // Each count is tested again, since the section also appears when just one of them is above
    // zero.
    if (month.UseLimited > 0) {
        section += Line("REQUESTS OVER LIMIT:   ", highlightInt(month.UseLimited));
    }
    if (month.RateLimited > 0) {
        section += Line("RATE LIMITED REQUESTS: ", highlightInt(month.RateLimited));
    }
    return section;
}

void StatusHandler(const cli::Args&) {
    printAccountStatus(Account_Status());
}

}  // namespace

const cli::CommandRecord statusCmd{"status", "Show account status", "Show account status",
                                   StatusHandler};

void AddStatusCommand(cli::Command& root) {
    root.Add(statusCmd);
}

std::string highlightInt(std::int64_t v) {
    return Highlight(std::to_string(v));
}

std::string AccountStatusReport(const AccountStatusStruct& status) {
    // The month's usage feeds three sections: its use appears under limits and usage, its overages
    // at the end.
    return AccountSection(status.Account) + SubscriptionSection(status.Subscription) +
           LimitsSection(status) + UsageSection(status.Usage) +
           OverageSection(status.Usage.ThisMonth) + "\n";
}

void printAccountStatus(AccountStatusStruct status) {
    out() << AccountStatusReport(status);
}

}  // namespace tuvo
