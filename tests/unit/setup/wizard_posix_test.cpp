#include "setup/wizard.hpp"
#include "setup/wizard_fixture.hpp"

namespace tuvo::testing {
namespace {

// A look-up that fails for another reason than a missing file (here a path below a file) does not
// start the wizard.
TEST_F(WizardTest, AFailedLookUpIsNoFirstRun) {
    CapturedOutput quiet;
    WriteFile("company: acme\n", 0600);
    EXPECT_FALSE(SetupWhenMissing(path + "/below-a-file.yaml"));
    EXPECT_EQ(quiet.Out(), "");
}

}  // namespace
}  // namespace tuvo::testing
