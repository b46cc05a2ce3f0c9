#pragma once

#include <string>

namespace tuvo {

// Puts a terminal into raw mode (no echo, no line buffering, no signals from keys, no output
// processing) for the lifetime of the object and puts back the mode it found on every way out:
// leaving, destruction (so also errors and exceptions), and the signals that end the process
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE), whose handlers restore the mode and then let the
// signal take the course it had before. Signals that were ignored stay ignored.
// A Windows console gets the same: raw key input, escape sequences followed on output where the
// console takes them (WriteAll carries them out through the Console API where it does not), and the
// modes put back also on the control events that end the process (Ctrl+Break, closing); a Ctrl+C
// event ends the prompt as the Ctrl+C key does.
// One terminal is in raw mode at a time.
class RawMode {
  public:
    RawMode() = default;
    ~RawMode() { Leave(); }
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

    // Switches the terminal on `fd`; on failure gives false with the system's reason in `error`
    // and leaves the terminal as it was.
    bool Enter(int fd, std::string& error);
    void Leave();

  private:
    bool active_ = false;
};

}  // namespace tuvo
