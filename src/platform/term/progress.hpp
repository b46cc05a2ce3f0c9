#pragma once

#include <memory>
#include <string>

namespace tuvo {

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
