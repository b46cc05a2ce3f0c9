#include "server/api/login_guard.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "server/api/hashing_gate.hpp"
#include "server/store/api_error.hpp"

namespace tuvo::server {
namespace {

constexpr std::int64_t kStart = 1'700'000'000;

// The status a login attempt gets from the guard: 0 when it may go on to the password check.
int Admitted(LoginGuard& guard, const char* account, const char* peer, std::int64_t now) {
    try {
        guard.Admit(account, peer, now);
        return 0;
    } catch (const ApiError& error) {
        return error.Status();
    }
}

TEST(LoginGuard, RefusesAnAccountAfterTenFailuresUntilItsWindowHasPassed) {
    LoginGuard guard;
    for (int i = 0; i < LoginGuard::kPerAccount.failures; ++i) {
        ASSERT_EQ(0, Admitted(guard, "acme", "10.0.0.1", kStart + i)) << i;
        guard.Failed("acme", "10.0.0.1", kStart + i);
    }
    const std::int64_t windowEnd = kStart + LoginGuard::kPerAccount.windowSeconds;
    EXPECT_EQ(429, Admitted(guard, "acme", "10.0.0.1", kStart + 10));
    EXPECT_EQ(429, Admitted(guard, "acme", "10.0.0.2", windowEnd - 1)) << "from any address";
    EXPECT_EQ(0, Admitted(guard, "globex", "10.0.0.2", kStart + 10)) << "another account";
    EXPECT_EQ(0, Admitted(guard, "acme", "10.0.0.2", windowEnd));
}

TEST(LoginGuard, ASuccessClearsTheAccountButNotThePeer) {
    LoginGuard guard;
    for (int i = 0; i < LoginGuard::kPerAccount.failures - 1; ++i) {
        guard.Failed("acme", "10.0.0.1", kStart);
    }
    guard.Succeeded("acme");
    guard.Failed("acme", "10.0.0.1", kStart);
    EXPECT_EQ(0, Admitted(guard, "acme", "10.0.0.1", kStart));
}

TEST(LoginGuard, RefusesAPeerThatFailsAcrossManyAccounts) {
    LoginGuard guard;
    for (int i = 0; i < LoginGuard::kPerPeer.failures; ++i) {
        guard.Failed("guess-" + std::to_string(i), "10.0.0.9", kStart);
    }
    EXPECT_EQ(429, Admitted(guard, "fresh", "10.0.0.9", kStart + 1));
    EXPECT_EQ(0, Admitted(guard, "fresh", "10.0.0.8", kStart + 1));
    EXPECT_EQ(0, Admitted(guard, "fresh", "10.0.0.9", kStart + LoginGuard::kPerPeer.windowSeconds));
}

// With every slot taken and no room to wait, a further hashing is refused at once.
TEST(HashingGate, RefusesWhenTheSlotsAndTheWaitingRoomAreTaken) {
    HashingGate gate(1, 0);
    const HashingGate::Slot held(gate);
    try {
        const HashingGate::Slot extra(gate);
        ADD_FAILURE() << "a second slot while the only one is held";
    } catch (const ApiError& error) {
        EXPECT_EQ(503, error.Status());
    }
}

// One that may wait gets the slot once it is freed, and not before.
TEST(HashingGate, AWaitingHashingRunsWhenTheSlotIsFreed) {
    HashingGate gate(1, 1);
    std::atomic<bool> ran = false;
    std::thread waiter;
    {
        const HashingGate::Slot held(gate);
        waiter = std::thread([&] {
            const HashingGate::Slot slot(gate);
            ran = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(ran);
    }
    waiter.join();
    EXPECT_TRUE(ran);
    const HashingGate::Slot again(gate);  // the slot is back
}

}  // namespace
}  // namespace tuvo::server
