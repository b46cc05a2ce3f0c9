/*
 * Supplies the current time from the system clock, through an accessor that gives way to an active
 * override.
 */
#include "platform/core/clock.hpp"

#include "platform/core/seam.hpp"

namespace tuvo {
namespace {

class SystemClock final : public Clock {
  public:
    std::chrono::system_clock::time_point Now() override {
        return std::chrono::system_clock::now();
    }
};

}  // namespace

Clock& wallClock() {
    static SystemClock real;
    return Current<Clock>(real);
}

}  // namespace tuvo
