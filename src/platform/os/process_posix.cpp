#include <malloc.h>

#include "platform/os/process.hpp"

namespace tuvo {

void PrepareStandardStreams() {}

// glibc's allocator would give each thread an arena of its own; one is enough. musl's allocator
// has a single heap and no tuning (its malloc.h declares no mallopt).
void PrepareAllocator() {
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, 1);
#endif
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    // argc must be at least 1; at exactly 1 the range is empty.
    return std::vector<std::string>(argv + 1, argv + argc);
}

bool StartedFromDesktop() {
    return false;
}

}  // namespace tuvo
