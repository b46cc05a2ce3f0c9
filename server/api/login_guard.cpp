/*
 * Counts failed logins by address, by account and by the two together, and refuses an attempt
 * before its password is checked. Admit comes first, then Failed, TurnedAway or Succeeded reports
 * the outcome. One mutex covers all the state.
 */
#include "server/api/login_guard.hpp"

#include "server/store/api_error.hpp"

namespace tuvo::server {

namespace {

// An address holds no space, so address and account cannot run into each other.
std::string AccountAtPeer(std::string_view account, std::string_view peer) {
    return std::string(peer) + " " + std::string(account);
}

}  // namespace

void LoginGuard::Admit(std::string_view account, std::string_view peer, std::int64_t now) {
    const std::lock_guard lock(mutex_);
    if (accountsAtPeers_.Reached(AccountAtPeer(account, peer), now) || peers_.Reached(peer, now)) {
        throw ApiError(429, "Too many failed logins; try again later");
    }
    // This test comes last because it uses up the account's login for this second, which an
    // attempt refused above must not do.
    if (SlowedNow(account, now)) {
        throw ApiError(429, "Too many failed logins of this account; try again in a moment");
    }
}

// One login a second goes on for an account past its bound.
bool LoginGuard::SlowedNow(std::string_view account, std::int64_t now) {
    if (!accounts_.Reached(account, now)) return false;
    if (now != slowedSecond_) {
        slowedAdmitted_.clear();
        slowedSecond_ = now;
    }
    // The first attempt in second 100 is inserted and admitted, a repeat is slowed, and second 101
    // starts with an empty set.
    return !slowedAdmitted_.insert(std::string(account)).second;
}

void LoginGuard::Failed(std::string_view account, std::string_view peer, std::int64_t now) {
    const std::lock_guard lock(mutex_);
    accountsAtPeers_.Add(AccountAtPeer(account, peer), now);
    accounts_.Add(account, now);
    peers_.Add(peer, now);
}

void LoginGuard::TurnedAway(std::string_view peer, std::int64_t now) {
    const std::lock_guard lock(mutex_);
    peers_.Add(peer, now);
}

void LoginGuard::Succeeded(std::string_view account, std::string_view peer) {
    const std::lock_guard lock(mutex_);
    // The counts of the address and of the account stay, so one good login does not erase failures
    // made elsewhere.
    accountsAtPeers_.Forget(AccountAtPeer(account, peer));
}

}  // namespace tuvo::server
