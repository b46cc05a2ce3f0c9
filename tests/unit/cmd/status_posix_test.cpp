#include "cmd/status.hpp"
#include "cmd/status_sections.hpp"

namespace tuvo::testing {
namespace {

// The C library's calendar reaches years before 1000, which show with four digits.
TEST_F(StatusTest, SignUpYearHasFourDigits) {
    AccountStatusStruct status = TrialAccount();
    status.Subscription.Type = "io.pro";
    status.Account.SignedUp = -30700036800;  // 997-02-25 12:00:00 UTC
    EXPECT_EQ(AccountStatusReport(status),
              "\n"
              "======================= ACCOUNT INFO =======================\n"
              "\n"
              "Company:   acme\n"
              "Email:     ops@acme.test\n"
              "Signed up: Sat Feb 25 12:00:00 UTC 0997\n" +
                  subscriptionTitle + Limits("Projects: 3 66% used", "API Hits: 10000 12% used") +
                  usageSection + "\n");
}

}  // namespace
}  // namespace tuvo::testing
