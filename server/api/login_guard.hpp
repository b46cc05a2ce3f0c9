#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "server/api/window_counts.hpp"

namespace tuvo::server {

// Throttles password guessing at the login, before any password is hashed:
// - after too many failed logins of one account from one address, that address is refused
//   with 429 for that account until the window has passed; the owner elsewhere still gets in;
// - after many more failures of one account from anywhere, its logins are slowed to one a
//   second (429 for the others), so guessing spread over many addresses gains little and the
//   owner is delayed, not locked out;
// - an address whose logins fail or are turned away too often, whatever the accounts, is
//   refused.
// A successful login clears the count of its account from its address. Thread-safe.
class LoginGuard {
  public:
    static constexpr WindowLimit kPerAccountAndPeer{10, 15 * 60};
    static constexpr WindowLimit kPerAccount{100, 15 * 60};  // slowed past it
    static constexpr WindowLimit kPerPeer{50, 60};

    // Throws ApiError(429) when the login may not go on at `now`.
    void Admit(std::string_view account, std::string_view peer, std::int64_t now);
    void Failed(std::string_view account, std::string_view peer, std::int64_t now);
    // The login was turned away before its password was checked (no room to hash it).
    void TurnedAway(std::string_view peer, std::int64_t now);
    void Succeeded(std::string_view account, std::string_view peer);

  private:
    bool SlowedNow(std::string_view account, std::int64_t now);

    std::mutex mutex_;
    WindowCounts accountsAtPeers_{kPerAccountAndPeer};
    WindowCounts accounts_{kPerAccount};
    WindowCounts peers_{kPerPeer};
    // The slowed accounts whose login of this second went on.
    std::unordered_set<std::string> slowedAdmitted_;
    std::int64_t slowedSecond_ = 0;
};

}  // namespace tuvo::server
