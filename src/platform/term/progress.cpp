#include "platform/term/progress.hpp"

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/core/io.hpp"

namespace tuvo {
namespace {

constexpr std::array<std::string_view, 10> kFrames = {
    "(*---------)", "(-*--------)", "(--*-------)", "(---*------)", "(----*-----)",
    "(-----*----)", "(------*---)", "(-------*--)", "(--------*-)", "(---------*)"};
constexpr std::chrono::milliseconds kInterval(200);

std::size_t CountCharacters(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

struct ProgressIndicator::State {
    std::mutex mutex;
    std::condition_variable stopRequested;
    bool stopping = false;
    std::thread drawer;
};

ProgressIndicator::ProgressIndicator(std::string prefix) : prefix_(std::move(prefix)) {}

ProgressIndicator::~ProgressIndicator() {
    Stop();
}

void ProgressIndicator::Start() {
    if (state_) return;
    state_ = std::make_unique<State>();
    // The first frame is drawn before Start returns, so even the quickest request shows it.
    std::string shown = prefix_ + std::string(kFrames[0]) + " ";
    out() << shown << std::flush;
    state_->drawer = std::thread([this, shown = std::move(shown)]() mutable {
        State& state = *state_;
        std::unique_lock lock(state.mutex);
        for (std::size_t frame = 1;; frame = (frame + 1) % kFrames.size()) {
            if (state.stopRequested.wait_for(lock, kInterval, [&] { return state.stopping; }))
                return;
            out() << std::string(CountCharacters(shown), '\b');
            shown = prefix_ + std::string(kFrames[frame]) + " ";
            out() << shown << std::flush;
        }
    });
}

void ProgressIndicator::Stop() {
    if (!state_) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->stopRequested.notify_one();
    state_->drawer.join();
    state_.reset();
}

}  // namespace tuvo
