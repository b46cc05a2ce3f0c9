/*
 * Keeps two counters, by address and by account, under one mutex; testing and counting in the same
 * locked step stops parallel calls from both taking a window's last place.
 */
#include "server/api/reset_throttle.hpp"

#include "server/store/api_error.hpp"

namespace tuvo::server {

void ResetThrottle::Admit(std::string_view peer, std::int64_t now) {
    const std::lock_guard lock(mutex_);
    if (peers_.Reached(peer, now)) {
        throw ApiError(429, "Too many password reset requests; try again later");
    }
    peers_.Add(peer, now);
}

bool ResetThrottle::MayMail(std::string_view account, std::int64_t now) {
    const std::lock_guard lock(mutex_);
    if (accounts_.Reached(account, now)) return false;
    accounts_.Add(account, now);
    return true;
}

}  // namespace tuvo::server
