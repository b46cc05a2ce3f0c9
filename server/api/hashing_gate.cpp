/*
 * Hands out a fixed number of hashing slots and queues the callers beyond them. A Slot enters on
 * construction and leaves on destruction; a leaving slot passes straight to the oldest waiter, so
 * the free count rises only when nobody waits. Each Waiter lives on the stack of its blocked
 * thread, so its pointer must leave the list before that thread returns.
 */
#include "server/api/hashing_gate.hpp"

#include "server/store/api_error.hpp"

namespace tuvo::server {

namespace {

constexpr const char* kNoRoom = "Too many logins at once; try again";

}  // namespace

// When Enter throws, the destructor does not run, so Enter has to give back any seat it took.
HashingGate::Slot::Slot(HashingGate& gate, std::string_view peer) : gate_(gate), peer_(peer) {
    gate_.Enter(peer_);
}

HashingGate::Slot::~Slot() {
    gate_.Leave(peer_);
}

void HashingGate::Enter(std::string_view peer) {
    std::unique_lock lock(mutex_);
    if (closed_) throw ApiError(503, "The service is stopping");
    if (free_ > 0 && waiting_.empty()) {
        --free_;
        return Seat(peer);
    }
    if (waiting_.size() >= waitingRoom_) {
        Waiter* displaced = Displaceable(peer);
        if (displaced == nullptr) throw ApiError(503, kNoRoom);
        // The displaced thread wakes later, so its place and seat are given up here and it has
        // only to throw.
        displaced->displaced = true;
        waiting_.remove(displaced);
        Unseat(displaced->peer);
        changed_.notify_all();
    }
    Waiter waiter{peer};
    const auto place = waiting_.insert(waiting_.end(), &waiter);
    Seat(peer);
    changed_.wait(lock, [&] { return waiter.admitted || waiter.displaced || closed_; });
    // Tested before closing: a slot already handed over must be kept, or it would never be given
    // back.
    if (waiter.admitted) return;
    if (!waiter.displaced) {
        waiting_.erase(place);
        Unseat(peer);
        throw ApiError(503, "The service is stopping");
    }
    throw ApiError(503, kNoRoom);
}

// The freed slot goes to the oldest waiter, whose seat stays counted.
void HashingGate::Leave(const std::string& peer) {
    {
        const std::lock_guard lock(mutex_);
        Unseat(peer);
        if (waiting_.empty()) {
            ++free_;
            return;
        }
        waiting_.front()->admitted = true;
        waiting_.pop_front();
    }
    changed_.notify_all();
}

void HashingGate::Close() {
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

std::size_t HashingGate::Waiting() {
    const std::lock_guard lock(mutex_);
    return waiting_.size();
}

// The latest waiter of the address with the most seats, when it holds two more than the
// newcomer: after the swap it still holds at least as many.
HashingGate::Waiter* HashingGate::Displaceable(std::string_view newcomer) const {
    Waiter* latest_of_largest = nullptr;
    // A newcomer with no seats needs an address with at least 2, which leaves both with 1.
    int largest = Seats(newcomer) + 1;
    // Going from newest to oldest with a strict comparison picks the latest waiter among equals.
    for (auto waiter = waiting_.rbegin(); waiter != waiting_.rend(); ++waiter) {
        const int seats = Seats((*waiter)->peer);
        if (seats > largest) {
            largest = seats;
            latest_of_largest = *waiter;
        }
    }
    return latest_of_largest;
}

void HashingGate::Unseat(std::string_view peer) {
    const auto found = seats_.find(std::string(peer));
    if (--found->second == 0) seats_.erase(found);
}

int HashingGate::Seats(std::string_view peer) const {
    const auto found = seats_.find(std::string(peer));
    return found == seats_.end() ? 0 : found->second;
}

}  // namespace tuvo::server
