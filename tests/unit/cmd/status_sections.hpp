#pragma once

// The account report's literal sections and a trial account, for the status tests.

#include <string>

#include "cmd/status.hpp"
#include "support/seams_fixture.hpp"

namespace tuvo::testing {

using StatusTest = SeamsTest;

// The report in its literal sections; each golden of the status tests is the whole report.
inline const std::string accountSection =
    "\n"
    "======================= ACCOUNT INFO =======================\n"
    "\n"
    "Company:   acme\n"
    "Email:     ops@acme.test\n"
    "Signed up: Mon Mar  5 09:04:05 UTC 2018\n";
inline const std::string subscriptionTitle =
    "\n"
    "=================== SUBSCRIPTION STATUS ====================\n"
    "\n";
inline const std::string trialLines =
    "Status:      Trial\n"
    "Expires in:  2 days from now\n"
    "\n"
    "Visit https://app.tuvo.io to upgrade\n";
inline const std::string limitsTitle =
    "\n"
    "====================== ACCOUNT LIMITS ======================\n"
    "\n";
inline const std::string usageSection =
    "\n"
    "====================== CURRENT USAGE =======================\n"
    "\n"
    "API usage month: 1234\n"
    "API usage today: 56\n";
inline const std::string overagesTitle =
    "\n"
    "===================== ACCOUNT OVERAGES =====================\n"
    "\n";

inline AccountStatusStruct TrialAccount() {
    AccountStatusStruct status;
    status.Account = {"acme", "ops@acme.test", 1520240645};
    status.Subscription = {"io.trial", 3 * 86400, 1};
    status.Limits = {3, 10000, 10};
    status.Usage.ThisMonth = {1234, 0, 0};
    status.Usage.Today = {56, 7, 8};  // the day's overages are never shown
    status.ProjectCount = 2;
    return status;
}

inline std::string Limits(const std::string& projects, const std::string& hits) {
    return limitsTitle + projects + "\n" + hits + "\nAPI Rate: 10\n";
}

}  // namespace tuvo::testing
