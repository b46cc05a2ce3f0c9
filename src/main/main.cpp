/*
 * Starts the program: the setup wizard gets the first turn, and the command line runs only when
 * SetupWhenMissing returns false.
 */
#include <iostream>

#include "cmd/root.hpp"
#include "config_file/config_file.hpp"
#include "platform/core/exit.hpp"
#include "platform/os/process.hpp"
#include "platform/text/style.hpp"
#include "setup/wizard.hpp"

int main(int argc, char** argv) {
    tuvo::PrepareAllocator();
    tuvo::PrepareStandardStreams();
    tuvo::SetColorEnabled(false);
    int status = 0;
    try {
        if (!tuvo::SetupWhenMissing(tuvo::DefaultConfig())) {
            tuvo::Execute(tuvo::CommandLineArguments(argc, argv));
        }
    } catch (const tuvo::ExitRequest& request) {
        status = request.status;
    }
    // Reached after an ExitRequest too, so buffered output still comes out.
    std::cout.flush();
    return status;
}
