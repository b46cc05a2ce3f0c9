/*
 * Runs the setup dialogue from banner to written file. Setup settles the path, asks before
 * overwriting, gets a Config from registration or sign-in, and writes it last, so leaving at an
 * earlier question does not touch the file.
 */
#include "setup/wizard.hpp"

#include "config_file/config_file.hpp"
#include "platform/core/exit.hpp"
#include "platform/core/io.hpp"
#include "platform/os/files.hpp"
#include "platform/text/style.hpp"
#include "presentation/output.hpp"
#include "setup/ask.hpp"
#include "setup/login.hpp"
#include "setup/registration.hpp"

namespace tuvo {
namespace {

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
    // Settled first, so that the look-up, the messages and the write all use the same path.
    if (path.empty()) path = DefaultConfig();
    TitleArt();
    Title("Setup Wizard");
    if (LookUpPath(path) == PathStatus::Found) {
        ConfirmOverwrite();
    } else {
        PrintLine("No Tuvo IO config exists at:");
        PrintLine(path);
        PrintLine("");
    }

    const Config config =
        AskYesNo("Are you creating a new account") ? AccountCreate() : LoginExisting();
    // An empty string means success. On failure check ends the program, so the message below
    // appears only after a completed write.
    check(WriteConfigFile(path, config));
    out() << "\nWrote configuration to: " << path << "\n\n";
}

bool SetupWhenMissing(const std::string& path) {
    if (LookUpPath(path) != PathStatus::Missing) return false;
    Setup(path);
    return true;
}

void check(const std::string& writeError) {
    if (writeError.empty()) return;
    err() << "Couldn't write the configuration file: " << writeError << '\n';
    Exit(1);
}

}  // namespace tuvo
