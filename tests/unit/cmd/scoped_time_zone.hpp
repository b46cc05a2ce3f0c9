#pragma once

#include <ctime>

#include "support/scratch.hpp"

namespace tuvo::testing {

// Switches the process's time zone (the TZ variable) for one test and back.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) : variable_("TZ", zone) { tzset(); }

  private:
    // Destroyed after the variable is restored, to take it up again.
    struct Reload {
        ~Reload() { tzset(); }
    } reload_;
    ScopedEnvironment variable_;
};

}  // namespace tuvo::testing
