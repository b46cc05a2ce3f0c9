#include <iostream>
#include <string>
#include <vector>

#include "cmd/root.hpp"
#include "platform/core/exit.hpp"
#include "platform/text/style.hpp"
#include "setup/wizard.hpp"
#include "util/config_file.hpp"

int main(int argc, char** argv) {
    tuvo::SetColorEnabled(false);
    int status = 0;
    try {
        if (!tuvo::SetupWhenMissing(tuvo::DefaultConfig())) {
            tuvo::Execute(std::vector<std::string>(argv + 1, argv + argc));
        }
    } catch (const tuvo::ExitRequest& request) {
        status = request.status;
    }
    std::cout.flush();
    return status;
}
