#include "server/api/hashing_gate.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "server/store/api_error.hpp"

namespace tuvo::server {
namespace {

using namespace std::chrono_literals;

// Whether the condition came true within a few seconds.
bool Eventually(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// One hashing of a client at `peer`, on its own thread: it takes a slot (or waits for one, or is
// refused) and holds it until released.
class Hashing {
  public:
    static constexpr int kWaiting = 0;
    static constexpr int kRunning = 1;

    Hashing(HashingGate& gate, std::string peer)
        : thread_([this, &gate, peer = std::move(peer)] {
              try {
                  const HashingGate::Slot slot(gate, peer);
                  state_ = kRunning;
                  released_.get_future().wait();
              } catch (const ApiError& error) {
                  state_ = error.Status();
              }
          }) {}
    ~Hashing() {
        Release();
        thread_.join();
    }

    int State() const { return state_; }
    bool Becomes(int state) const {
        return Eventually([&] { return state_ == state; });
    }
    void Release() {
        if (!releasedOnce_.exchange(true)) released_.set_value();
    }

  private:
    std::atomic<int> state_ = kWaiting;
    std::promise<void> released_;
    std::atomic<bool> releasedOnce_ = false;
    std::thread thread_;
};

TEST(HashingGate, RefusesWhenTheSlotsAndTheWaitingRoomAreTaken) {
    HashingGate gate(1, 0);
    const HashingGate::Slot held(gate, "10.0.0.1");
    for (const char* peer : {"10.0.0.1", "10.0.0.2"}) {
        try {
            const HashingGate::Slot extra(gate, peer);
            ADD_FAILURE() << "a second slot while the only one is held, for " << peer;
        } catch (const ApiError& error) {
            EXPECT_EQ(503, error.Status());
        }
    }
}

// A full waiting room makes way for an address that holds fewer seats: the latest waiter of the
// address with the most gives up its place, until every address holds as many as the others.
TEST(HashingGate, SharesTheSeatsFairlyBetweenAddresses) {
    HashingGate gate(1, 2);
    Hashing a1(gate, "A");
    ASSERT_TRUE(a1.Becomes(Hashing::kRunning));
    Hashing a2(gate, "A");
    ASSERT_TRUE(Eventually([&] { return gate.Waiting() == 1; }));
    Hashing a3(gate, "A");
    ASSERT_TRUE(Eventually([&] { return gate.Waiting() == 2; }));

    Hashing b1(gate, "B");
    EXPECT_TRUE(a3.Becomes(503)) << "the latest of the address with three seats";
    Hashing c1(gate, "C");
    EXPECT_TRUE(a2.Becomes(503)) << "the address still held two";
    ASSERT_TRUE(Eventually([&] { return gate.Waiting() == 2; }));
    Hashing d1(gate, "D");
    EXPECT_TRUE(d1.Becomes(503)) << "every address holds one seat";

    EXPECT_EQ(Hashing::kWaiting, b1.State());
    a1.Release();
    EXPECT_TRUE(b1.Becomes(Hashing::kRunning)) << "the oldest waiter";
    EXPECT_EQ(Hashing::kWaiting, c1.State());
    b1.Release();
    EXPECT_TRUE(c1.Becomes(Hashing::kRunning));
}

// One that may wait gets the slot once it is freed, and the slot comes back after.
TEST(HashingGate, AWaitingHashingRunsWhenTheSlotIsFreed) {
    HashingGate gate(1, 1);
    Hashing first(gate, "10.0.0.1");
    ASSERT_TRUE(first.Becomes(Hashing::kRunning));
    Hashing second(gate, "10.0.0.1");
    ASSERT_TRUE(Eventually([&] { return gate.Waiting() == 1; }));
    EXPECT_EQ(Hashing::kWaiting, second.State());
    first.Release();
    EXPECT_TRUE(second.Becomes(Hashing::kRunning));
    second.Release();
    Hashing third(gate, "10.0.0.2");
    EXPECT_TRUE(third.Becomes(Hashing::kRunning));
}

// When the service stops, a waiting hashing and every later one are refused, the running one
// keeps its slot.
TEST(HashingGate, ClosingRefusesTheWaitingAndTheLater) {
    HashingGate gate(1, 1);
    Hashing running(gate, "10.0.0.1");
    ASSERT_TRUE(running.Becomes(Hashing::kRunning));
    Hashing waiting(gate, "10.0.0.2");
    ASSERT_TRUE(Eventually([&] { return gate.Waiting() == 1; }));
    gate.Close();
    EXPECT_TRUE(waiting.Becomes(503));
    EXPECT_EQ(Hashing::kRunning, running.State());
    EXPECT_THROW(const HashingGate::Slot later(gate, "10.0.0.3"), ApiError);
}

}  // namespace
}  // namespace tuvo::server
