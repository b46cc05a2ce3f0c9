#pragma once

#include <chrono>
#include <cstddef>
#include <future>
#include <string>

namespace tuvo {

// How many blanks each screen writes over the line that an indicator leaves behind.
namespace indicator_blanks {
inline constexpr std::size_t kRunner = 42;         // after "Performing magic "
inline constexpr std::size_t kAccessCheck = 36;    // after "Checking API access "
inline constexpr std::size_t kDeletedNotice = 36;  // before "... successfully deleted"
inline constexpr std::size_t kNewKeyReport = 34;   // before the new key report
inline constexpr std::size_t kResetNotice = 32;    // before the password reset outcome
}  // namespace indicator_blanks

// A one-line console animation: prefix + frame + " ", then as many backspaces as characters
// written, every 200 ms. Start draws the first frame at once; the later frames are drawn by the
// thread that waits for the work the animation stands for, while it waits (AnimateUntil), so no
// thread of its own is started and the work never waits for a frame: the waiting ends, and with
// it the drawing, the moment the work is done.
class ProgressIndicator {
  public:
    explicit ProgressIndicator(std::string prefix);
    ProgressIndicator(const ProgressIndicator&) = delete;
    ProgressIndicator& operator=(const ProgressIndicator&) = delete;

    void Start();

    // Draws each next frame when it is due until `done` is ready, and returns as soon as it is.
    template <class Result>
    void AnimateUntil(const std::future<Result>& done) {
        while (done.wait_until(nextFrameAt_) == std::future_status::timeout) DrawNextFrame();
    }

  private:
    void DrawNextFrame();

    std::string prefix_;
    std::string shown_;  // the frame on the screen, with its prefix
    std::size_t frame_ = 0;
    std::chrono::steady_clock::time_point nextFrameAt_;
};

}  // namespace tuvo
