#pragma once

#include <cstddef>
#include <memory>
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

// A one-line console animation drawn on its own thread: prefix + frame + " ", then as many
// backspaces as characters written, every 200 ms; the first frame is drawn at once. Stop() ends
// the drawing at once (it waits for no interval) and nothing is written after it returns.
class ProgressIndicator {
  public:
    explicit ProgressIndicator(std::string prefix);
    ~ProgressIndicator();  // stops
    ProgressIndicator(const ProgressIndicator&) = delete;
    ProgressIndicator& operator=(const ProgressIndicator&) = delete;

    void Start();
    void Stop();

  private:
    struct State;
    std::string prefix_;
    std::unique_ptr<State> state_;
};

}  // namespace tuvo
