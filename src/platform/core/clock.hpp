#pragma once

#include <chrono>

namespace tuvo {

// The wall clock, replaceable in tests (ScopedOverride<Clock>).
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point Now() = 0;
};

Clock& wallClock();

}  // namespace tuvo
