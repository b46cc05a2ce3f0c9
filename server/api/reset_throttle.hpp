#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>

#include "server/api/window_counts.hpp"

namespace tuvo::server {

// Bounds the password reset mails: an address may ask for a few an hour, whether the names it
// gives are known or not, and an account gets a few an hour however many addresses ask.
// Thread-safe.
class ResetThrottle {
  public:
    static constexpr WindowLimit kPerPeer{20, 60 * 60};
    static constexpr WindowLimit kPerAccount{3, 60 * 60};

    // Counts the request; throws ApiError(429) when the address has asked too often.
    void Admit(std::string_view peer, std::int64_t now);
    // Counts the mail; false when the account has had its share.
    bool MayMail(std::string_view account, std::int64_t now);

  private:
    std::mutex mutex_;
    WindowCounts peers_{kPerPeer};
    WindowCounts accounts_{kPerAccount};
};

}  // namespace tuvo::server
