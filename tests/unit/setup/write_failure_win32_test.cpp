/*
 * Checks on Windows that a configuration file which cannot be replaced keeps its text, and that
 * the wizard reports the system's reason and ends with status 1.
 */
#include <filesystem>

#include "platform/core/wide_text_win32.hpp"
#include "setup/wizard.hpp"
#include "setup/write_failure_fixture.hpp"

namespace tuvo::testing {
namespace {

// A read-only file is one Windows will not replace.
TEST_F(WriteFailureTest, AReadOnlyFileStaysAndTheWizardEndsWithAnError) {
    WriteFile("company: old\nkey: old\nsecret: old\n", 0400);
    script.Answer("Do you wish to continue? ", "y");
    SignInWithKeys();

    EXPECT_EQ(RunSetup(), 1);

    EXPECT_EQ(Screen(),
              screen::overwrite + "Are you creating a new account?(y/n)" + SignedInScreen());
    EXPECT_EQ(output.Err(), "Couldn't write the configuration file: " + path + ": " +
                                SystemMessage(ERROR_ACCESS_DENIED) + "\n");
    EXPECT_EQ(FileText(), "company: old\nkey: old\nsecret: old\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), {}), 1)
        << "no temporary file is left behind";
    // A read-only file can resist deletion on Windows, so the write permission is given back for
    // the clean-up. A failed EXPECT does not leave the test, so this line still runs after one.
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

}  // namespace
}  // namespace tuvo::testing
