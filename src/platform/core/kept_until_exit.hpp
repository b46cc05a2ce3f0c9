#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace tuvo {

// Moves a value into storage that lasts until the process ends, is never destroyed, and gives the
// value back. For what a one-shot command reads and shows last, such as a long list: the system
// takes its memory back at exit all at once, where destroying it would free its parts one by one
// (some 4 % of the time it takes to list 100,000 keys).
template <class T>
const T& KeptUntilExit(T value) {
    // Reachable from here until the end, so leak checkers count none of it as lost.
    static auto* const kept = new std::vector<std::shared_ptr<const void>>;
    auto held = std::make_shared<const T>(std::move(value));
    kept->push_back(held);
    return *held;
}

}  // namespace tuvo
