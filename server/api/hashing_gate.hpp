#pragma once

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tuvo::server {

// Bounds the password checks of logins that run at once, so that a flood of logins (which anyone
// can send) cannot take every core from the signed calls: `slots` hashings run, up to `waiting`
// more wait for a slot, and a request beyond those is refused with 503 at once rather than hold a
// worker.
class HashingGate {
  public:
    HashingGate(int slots, int waiting) : free_(slots), waitingRoom_(waiting) {}
    // Half the cores hash passwords, so that the other half serve the signed calls; four
    // hashings a slot may wait.
    HashingGate() : HashingGate(DefaultSlots(), 4 * DefaultSlots()) {}

    // One hashing's slot, held for the scope.
    class Slot {
      public:
        explicit Slot(HashingGate& gate);
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

      private:
        HashingGate& gate_;
    };

  private:
    static int DefaultSlots() {
        return std::max(1, static_cast<int>(std::thread::hardware_concurrency()) / 2);
    }

    std::mutex mutex_;
    std::condition_variable freed_;
    int free_;
    int waitingRoom_;
};

}  // namespace tuvo::server
