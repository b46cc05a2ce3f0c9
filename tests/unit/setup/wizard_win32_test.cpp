#include "setup/wizard.hpp"
#include "setup/wizard_fixture.hpp"

namespace tuvo::testing {
namespace {

// A look-up that fails for another reason than a missing file (here a name Windows does not allow)
// does not start the wizard.
TEST_F(WizardTest, AFailedLookUpIsNoFirstRun) {
    CapturedOutput quiet;
    EXPECT_FALSE(SetupWhenMissing(Dir() + "/what?.yaml"));
    EXPECT_EQ(quiet.Out(), "");
}

}  // namespace
}  // namespace tuvo::testing
