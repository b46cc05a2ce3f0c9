#include "setup/wizard.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "platform/core/exit.hpp"
#include "platform/core/io.hpp"
#include "platform/text/style.hpp"
#include "setup/ask.hpp"
#include "setup/login.hpp"
#include "setup/registration.hpp"
#include "util/config_file.hpp"
#include "util/output.hpp"

namespace tuvo {
namespace {

// The error of a look-up of the path's metadata, 0 when something is there. The file itself is
// never opened here.
int LookUpError(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? 0 : errno;
}

void ConfirmOverwrite() {
    PrintLine(
        Styled("A configuration file already exists continuing \nwill overwrite your "
               "existing configuration.",
               {style::kBold, style::kRed}));
    PrintLine("");
    if (!AskYesNo("Do you wish to continue? ")) Exit(0);
}

}  // namespace

void Setup(std::string path) {
    if (path.empty()) path = DefaultConfig();
    TitleArt();
    Title("Setup Wizard");
    if (LookUpError(path) == 0) {
        ConfirmOverwrite();
    } else {
        PrintLine("No Tuvo IO config exists at:");
        PrintLine(path);
        PrintLine("");
    }

    const Config config =
        AskYesNo("Are you creating a new account") ? AccountCreate() : LoginExisting();
    check(WriteConfigFile(path, config));
    out() << "\nWrote configuration to: " << path << "\n\n";
}

bool SetupWhenMissing(const std::string& path) {
    if (LookUpError(path) != ENOENT) return false;
    Setup(path);
    return true;
}

void check(const std::string& writeError) {
    if (writeError.empty()) return;
    err() << "Couldn't write the configuration file: " << writeError << '\n';
    Exit(1);
}

}  // namespace tuvo
