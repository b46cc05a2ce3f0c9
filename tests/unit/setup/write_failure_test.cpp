/*
 * Runs a complete sign-in with the configuration path inside a directory that does not exist, and
 * expects status 1, the system's reason on the error output and no directory made along the way.
 */
#include <filesystem>

#include "setup/wizard.hpp"
#include "setup/write_failure_fixture.hpp"
#include "support/system.hpp"

namespace tuvo::testing {
namespace {

TEST_F(WriteFailureTest, AMissingDirectoryEndsWithAnErrorAndNoFile) {
    path = Dir() + "/missing/.tuvo-io.yaml";
    SignInWithKeys();

    EXPECT_EQ(RunSetup(), 1);

    EXPECT_EQ(Screen(), screen::Start(path) + SignedInScreen());
    EXPECT_EQ(output.Err(), "Couldn't write the configuration file: " + path + ": " +
                                MissingDirectoryReason() + "\n");
    EXPECT_FALSE(std::filesystem::exists(Dir() + "/missing"));
}

}  // namespace
}  // namespace tuvo::testing
