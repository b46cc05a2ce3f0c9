#pragma once

// A seam is a process-wide service (clock, transport, prompter, ...) that the program reaches
// through one accessor. The accessor gives the real implementation unless a test has put a
// replacement in place with ScopedOverride for the duration of a scope.

namespace tuvo {

template <class Interface>
struct SeamSlot {
    static inline Interface* active = nullptr;
};

template <class Interface>
Interface& Current(Interface& real) {
    Interface* replacement = SeamSlot<Interface>::active;
    return replacement ? *replacement : real;
}

template <class Interface>
class ScopedOverride {
  public:
    explicit ScopedOverride(Interface& replacement) : previous_(SeamSlot<Interface>::active) {
        SeamSlot<Interface>::active = &replacement;
    }
    ~ScopedOverride() { SeamSlot<Interface>::active = previous_; }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

  private:
    Interface* previous_;
};

}  // namespace tuvo
