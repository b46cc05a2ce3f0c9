#include "setup/wizard.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "platform/core/exit.hpp"
#include "platform/core/io.hpp"
#include "platform/text/style.hpp"
#include "setup/ask.hpp"
#include "setup/login.hpp"
#include "setup/registration.hpp"
#include "util/config.hpp"
#include "util/output.hpp"

namespace tuvo {
namespace {

// Looks at the file's metadata only; the file itself is never opened here.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool IsMissing(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

void ConfirmOverwrite() {
    PrintLine(
        Styled("A configuration file already exists continuing \nwill overwrite your "
               "existing configuration.",
               {style::bold, style::red}));
    PrintLine("");
    if (!AskYesNo("Do you wish to continue? ")) Exit(0);
}

}  // namespace

void Setup(std::string path) {
    if (path.empty()) path = DefaultConfig();
    TitleArt();
    Title("Setup Wizard");
    if (Exists(path)) {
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
    if (!IsMissing(path)) return false;
    Setup(path);
    return true;
}

void check(const std::string& writeError) {
    if (writeError.empty()) return;
    err() << "Couldn't write the configuration file: " << writeError << '\n';
    Exit(1);
}

}  // namespace tuvo
