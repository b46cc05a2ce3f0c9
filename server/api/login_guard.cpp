#include "server/api/login_guard.hpp"

#include <algorithm>

#include "server/store/api_error.hpp"

namespace tuvo::server {

bool LoginGuard::Over(const Counts& counts, std::string_view key, const Limit& limit,
                      std::int64_t now) {
    const auto found = counts.find(std::string(key));
    return found != counts.end() && found->second.failures >= limit.failures &&
           now < found->second.windowStart + limit.windowSeconds;
}

void LoginGuard::Add(Counts& counts, std::string_view key, const Limit& limit, std::int64_t now) {
    Count& count = counts[std::string(key)];
    if (now >= count.windowStart + limit.windowSeconds) count = {0, now};
    ++count.failures;
}

void LoginGuard::Admit(std::string_view account, std::string_view peer, std::int64_t now) {
    const std::lock_guard lock(mutex_);
    if (Over(accounts_, account, kPerAccount, now) || Over(peers_, peer, kPerPeer, now)) {
        throw ApiError(429, "Too many failed logins; try again later");
    }
}

void LoginGuard::Failed(std::string_view account, std::string_view peer, std::int64_t now) {
    const std::lock_guard lock(mutex_);
    ForgetOldWindows(now);
    Add(accounts_, account, kPerAccount, now);
    Add(peers_, peer, kPerPeer, now);
}

void LoginGuard::Succeeded(std::string_view account) {
    const std::lock_guard lock(mutex_);
    accounts_.erase(std::string(account));
}

// Counts whose window has passed are dropped now and then, so that failures spread over many
// names or addresses cannot grow the maps without bound.
void LoginGuard::ForgetOldWindows(std::int64_t now) {
    const std::int64_t longest = std::max(kPerAccount.windowSeconds, kPerPeer.windowSeconds);
    if (now < lastSweep_ + longest) return;
    lastSweep_ = now;
    const auto sweep = [now](Counts& counts, const Limit& limit) {
        std::erase_if(counts, [&](const auto& entry) {
            return now >= entry.second.windowStart + limit.windowSeconds;
        });
    };
    sweep(accounts_, kPerAccount);
    sweep(peers_, kPerPeer);
}

}  // namespace tuvo::server
