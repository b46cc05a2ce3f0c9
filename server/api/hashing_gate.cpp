#include "server/api/hashing_gate.hpp"

#include "server/store/api_error.hpp"

namespace tuvo::server {

HashingGate::Slot::Slot(HashingGate& gate) : gate_(gate) {
    std::unique_lock lock(gate_.mutex_);
    if (gate_.free_ == 0) {
        if (gate_.waitingRoom_ == 0) throw ApiError(503, "Too many logins at once; try again");
        --gate_.waitingRoom_;
        gate_.freed_.wait(lock, [this] { return gate_.free_ > 0; });
        ++gate_.waitingRoom_;
    }
    --gate_.free_;
}

HashingGate::Slot::~Slot() {
    {
        const std::lock_guard lock(gate_.mutex_);
        ++gate_.free_;
    }
    gate_.freed_.notify_one();
}

}  // namespace tuvo::server
