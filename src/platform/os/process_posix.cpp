/*
 * Sets one glibc option and otherwise works from plain argv.
 */
#include <malloc.h>

#include "platform/os/process.hpp"

namespace tuvo {

void PrepareStandardStreams() {}

void PrepareAllocator() {
    mallopt(M_ARENA_MAX, 1);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    // argc must be at least 1; at exactly 1 the range is empty.
    return std::vector<std::string>(argv + 1, argv + argc);
}

bool StartedFromDesktop() {
    return false;
}

}  // namespace tuvo
