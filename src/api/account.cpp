/*
 * Sends the account requests and turns JSON replies into the structs the rest of the client uses.
 * Failures take two routes: sign-in and password reset hand them back to the caller, while the
 * status call passes them to ErrorDie or ConvertOrDie. The small converters each read one object
 * of the status reply and leave a BadReply to whoever called them.
 */
#include "api/account.hpp"

#include "api/reply_reader.hpp"
#include "platform/settings/settings.hpp"
#include "presentation/output.hpp"

namespace tuvo {
namespace {

AccountInfoStruct accountToAccount(const ReplyReader& account) {
    AccountInfoStruct info;
    info.Company = account.Text("company");
    info.Email = account.Text("email");
    info.SignedUp = account.Integer("signed_up");
    return info;
}

SubscriptionInfoStruct subscriptionToSubscription(const ReplyReader& subscription) {
    SubscriptionInfoStruct info;
    info.Type = subscription.Text("type");
    info.TrialLeft = subscription.OptionalInteger("trial_left");
    info.Level = subscription.OptionalInteger("level");
    return info;
}

LimitsStruct limitsToLimits(const ReplyReader& limits) {
    LimitsStruct info;
    info.Projects = limits.Integer("projects");
    info.Monthly = limits.Integer("monthly");
    info.Rate = limits.Integer("rate");
    return info;
}

// Serves both today and this_month. Only the used count is required; the two refusal counters are
// read as optional.
UsageItemStruct usageItemParse(const ReplyReader& period) {
    UsageItemStruct item;
    item.Used = period.Integer("used");
    item.RateLimited = period.OptionalInteger("rate_limited");
    item.UseLimited = period.OptionalInteger("use_limited");
    return item;
}

UsageStruct usageToUsage(const ReplyReader& usage) {
    UsageStruct info;
    info.Today = usageItemParse(usage.Member("today"));
    info.ThisMonth = usageItemParse(usage.Member("this_month"));
    return info;
}

}  // namespace

AuthStruct Account_Login(const std::string& company, const std::string& password) {
    JsonTree body = JsonTree::NewObject();
    body.Set("login", company);
    body.Set("password", password);
    ApiResult result = DoPostBody("/account/login", body);
    if (!result.Success) return {false, result.Message, "", ""};
    // Sign-in never ends the process: a reply without the token is a failed sign-in.
    try {
        // Both fields are read before the success value is built, so a BadReply from either one
        // yields a failed result with no token in it.
        ReplyReader reply(result.Data);
        std::string jwt = reply.Text("jwt");
        std::string signedInCompany = reply.Text("company");
        return {true, "", std::move(jwt), std::move(signedInCompany)};
    } catch (const BadReply& bad) {
        return {false, bad.what(), "", ""};
    }
}

ApiResult Account_Password_Reset(const std::string& company) {
    JsonTree body = JsonTree::NewObject();
    body.Set("user", company);
    return DoPostBody("/account/reset", body);
}

AccountStatusStruct Account_Status() {
    // The company comes from the settings, not from a parameter, so the status is for whichever
    // company is stored there at the time of the call.
    ApiResult result = DoGet("/" + PathSegment(settings().Get("company")) + "/status");
    if (!result.Success) ErrorDie(result.Message);
    // The whole conversion runs inside one lambda so that a BadReply from any nested converter
    // surfaces within ConvertOrDie, and no half-filled status is returned.
    return ConvertOrDie([&] {
        ReplyReader reply(result.Data);
        AccountStatusStruct status;
        status.Account = accountToAccount(reply.Member("account"));
        status.Subscription = subscriptionToSubscription(reply.Member("subscription"));
        status.Limits = limitsToLimits(reply.Member("limits"));
        status.Usage = usageToUsage(reply.Member("usage"));
        // This is the number of projects in use; the number allowed is Limits.Projects, read from
        // the limits object.
        status.ProjectCount = reply.Member("projects").Integer("used");
        return status;
    });
}

}  // namespace tuvo
