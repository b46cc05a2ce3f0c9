#pragma once

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/front/cores.hpp"

namespace tuvo::server {

// Bounds the password hashings that run at once, so that a flood of logins (which anyone can
// send) cannot take every core from the signed calls: `slots` hashings run, up to `waiting` more
// wait for a slot in the order they came, and a request beyond those is refused with 503 at once
// rather than hold a worker.
//
// The seats (running and waiting) are shared fairly between client addresses: when the waiting
// room is full, a newcomer takes the place of the latest waiter of the address that holds the
// most seats, as long as that address still holds at least as many as the newcomer's afterwards.
// So a flood from a few addresses cannot keep another address out.
class HashingGate {
  public:
    HashingGate(int slots, int waiting) : free_(slots), waitingRoom_(waiting) {}
    // Half the cores hash passwords, so that the other half serve the signed calls; four
    // hashings a slot may wait.
    HashingGate() : HashingGate(DefaultSlots(), 4 * DefaultSlots()) {}

    // Refuses the hashings waiting for a slot, and every later one, with 503: the service stops.
    void Close();
    // Hashings waiting for a slot now.
    std::size_t Waiting();

    // One hashing's slot for a client at `peer`, held for the scope.
    class Slot {
      public:
        Slot(HashingGate& gate, std::string_view peer);
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

      private:
        HashingGate& gate_;
        std::string peer_;
    };

  private:
    struct Waiter {
        std::string_view peer;
        bool admitted = false;  // it holds a slot now
        bool displaced = false;
    };

    static int DefaultSlots() { return std::max(1, UsableCores() / 2); }

    void Enter(std::string_view peer);
    void Leave(const std::string& peer);
    Waiter* Displaceable(std::string_view newcomer) const;
    void Seat(std::string_view peer) { ++seats_[std::string(peer)]; }
    void Unseat(std::string_view peer);
    int Seats(std::string_view peer) const;

    std::mutex mutex_;
    std::condition_variable changed_;
    int free_;
    std::size_t waitingRoom_;
    std::list<Waiter*> waiting_;                  // oldest first
    std::unordered_map<std::string, int> seats_;  // slots and waiting places of each address
    bool closed_ = false;
};

}  // namespace tuvo::server
