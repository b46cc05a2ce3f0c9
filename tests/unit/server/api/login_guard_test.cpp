/*
 * Drives LoginGuard and ResetThrottle with times passed in by hand, so that windows pass without
 * waiting. Failures are recorded first and Admitted then shows what the next attempt gets. The
 * counts and window lengths come from the classes' own constants, so the tests follow a change of
 * the limits.
 */
#include "server/api/login_guard.hpp"

#include <gtest/gtest.h>

#include <string>

#include "server/api/reset_throttle.hpp"
#include "server/store/api_error.hpp"

namespace tuvo::server {
namespace {

constexpr std::int64_t kStart = 1'700'000'000;

// The status a login attempt gets from the guard: 0 when it may go on to the password check.
int Admitted(LoginGuard& guard, const std::string& account, const std::string& peer,
             std::int64_t now) {
    try {
        guard.Admit(account, peer, now);
        return 0;
    } catch (const ApiError& error) {
        return error.Status();
    }
}

// The failures come a second apart, from kStart on. The first leaves the window at windowEnd,
// which brings the count below the limit again: refused one second before, admitted at that very
// second.
TEST(LoginGuard, LocksAnAccountAtOneAddressOnlyUntilItsWindowHasPassed) {
    LoginGuard guard;
    for (int i = 0; i < LoginGuard::kPerAccountAndPeer.events; ++i) {
        ASSERT_EQ(0, Admitted(guard, "acme", "10.0.0.1", kStart + i)) << i;
        guard.Failed("acme", "10.0.0.1", kStart + i);
    }
    const std::int64_t windowEnd = kStart + LoginGuard::kPerAccountAndPeer.windowSeconds;
    EXPECT_EQ(429, Admitted(guard, "acme", "10.0.0.1", windowEnd - 1));
    EXPECT_EQ(0, Admitted(guard, "acme", "10.0.0.2", kStart + 10)) << "the owner elsewhere";
    EXPECT_EQ(0, Admitted(guard, "globex", "10.0.0.1", kStart + 10)) << "another account";
    EXPECT_EQ(0, Admitted(guard, "acme", "10.0.0.1", windowEnd));
}

TEST(LoginGuard, ASuccessClearsTheAccountAtItsAddressOnly) {
    LoginGuard guard;
    // Leaves both addresses one failure short of the limit. After the success, one more failure
    // locks only the address that wasn't cleared.
    for (int i = 0; i < LoginGuard::kPerAccountAndPeer.events - 1; ++i) {
        guard.Failed("acme", "10.0.0.1", kStart);
        guard.Failed("acme", "10.0.0.2", kStart);
    }
    guard.Succeeded("acme", "10.0.0.1");
    guard.Failed("acme", "10.0.0.1", kStart);
    guard.Failed("acme", "10.0.0.2", kStart);
    EXPECT_EQ(0, Admitted(guard, "acme", "10.0.0.1", kStart));
    EXPECT_EQ(429, Admitted(guard, "acme", "10.0.0.2", kStart));
}

// Guessing spread over many addresses slows the account to one login a second, from anywhere.
TEST(LoginGuard, SlowsAnAccountThatFailsFromManyAddresses) {
    LoginGuard guard;
    for (int i = 0; i < LoginGuard::kPerAccount.events; ++i) {
        // Each failure has an address of its own, so that no limit per account and address or per
        // address alone comes into play.
        guard.Failed("acme", "10.1.0." + std::to_string(i), kStart);
    }
    // This admission uses up the account's one login for the second kStart + 1, which is why the
    // next address is refused within it and admitted in the following one.
    EXPECT_EQ(0, Admitted(guard, "acme", "10.0.0.1", kStart + 1));
    EXPECT_EQ(429, Admitted(guard, "acme", "10.0.0.2", kStart + 1));
    EXPECT_EQ(0, Admitted(guard, "globex", "10.0.0.2", kStart + 1)) << "another account";
    EXPECT_EQ(0, Admitted(guard, "acme", "10.0.0.2", kStart + 2));
    const std::int64_t windowEnd = kStart + LoginGuard::kPerAccount.windowSeconds;
    EXPECT_EQ(0, Admitted(guard, "acme", "10.0.0.3", windowEnd));
    // A second login within the same second passes, as the failures have left the window.
    EXPECT_EQ(0, Admitted(guard, "acme", "10.0.0.3", windowEnd)) << "no longer slowed";
}

TEST(LoginGuard, RefusesAnAddressThatFailsOrIsTurnedAwayAcrossManyAccounts) {
    LoginGuard guard;
    // Failures and turned-away attempts make up half of the limit each, so it is reached only if
    // both count. This needs an even limit: with 5, the division would give 2 and 2, one short.
    for (int i = 0; i < LoginGuard::kPerPeer.events / 2; ++i) {
        guard.Failed("guess-" + std::to_string(i), "10.0.0.9", kStart);
        guard.TurnedAway("10.0.0.9", kStart);
    }
    EXPECT_EQ(429, Admitted(guard, "fresh", "10.0.0.9", kStart + 1));
    EXPECT_EQ(0, Admitted(guard, "fresh", "10.0.0.8", kStart + 1));
    EXPECT_EQ(0, Admitted(guard, "fresh", "10.0.0.9", kStart + LoginGuard::kPerPeer.windowSeconds));
}

// Admit counts requests by address and throws when there are too many, while MayMail counts mails
// by account and returns false. Each successful call uses up one of the allowed events.
TEST(ResetThrottle, BoundsTheRequestsOfAnAddressAndTheMailsOfAnAccount) {
    ResetThrottle throttle;
    for (int i = 0; i < ResetThrottle::kPerPeer.events; ++i) {
        ASSERT_NO_THROW(throttle.Admit("10.0.0.1", kStart)) << i;
    }
    EXPECT_THROW(throttle.Admit("10.0.0.1", kStart), ApiError);
    EXPECT_NO_THROW(throttle.Admit("10.0.0.2", kStart));
    EXPECT_NO_THROW(throttle.Admit("10.0.0.1", kStart + ResetThrottle::kPerPeer.windowSeconds));

    for (int i = 0; i < ResetThrottle::kPerAccount.events; ++i) {
        ASSERT_TRUE(throttle.MayMail("acme", kStart)) << i;
    }
    EXPECT_FALSE(throttle.MayMail("acme", kStart));
    EXPECT_TRUE(throttle.MayMail("globex", kStart));
    EXPECT_TRUE(throttle.MayMail("acme", kStart + ResetThrottle::kPerAccount.windowSeconds));
}

}  // namespace
}  // namespace tuvo::server
