#include "platform/os/process.hpp"

namespace tuvo {

void PrepareStandardStreams() {}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

bool StartedFromDesktop() {
    return false;
}

}  // namespace tuvo
