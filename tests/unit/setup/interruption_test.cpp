/*
 * Interrupts the setup wizard at one question per table row and checks that it stops there with
 * status 0, prints nothing more and leaves the configuration file as it was, or absent. A row
 * scripts the answers and service replies that lead to its question, then makes that prompt fail.
 * The same test body runs over the whole table, with the scripted prompts, HTTP transport and
 * screen capture coming from WizardTest.
 */
#include "setup/wizard.hpp"
#include "setup/wizard_fixture.hpp"

namespace tuvo::testing {
namespace {

struct Step {
    std::string prompt;
    std::string answer;
};

struct CannedReply {
    std::string method;
    std::string target;
    int status;
    std::string body;
};

// The answers that lead to one question, and the replies the service gives on the way there.
struct Interruption {
    // Becomes the suffix of the test's name, so it has to be unique and limited to characters
    // GoogleTest accepts in names.
    std::string name;
    std::vector<Step> before;
    std::string interrupted;
    std::string shown;  // how the interrupted question looks on screen
    std::vector<CannedReply> replies;
    bool fileExists = false;
};

// These constants come before the table, whose rows copy them: within one source file, such
// objects are initialised in order of definition.
const CannedReply badCode{"GET", "/v1/account/signup_code/bad", 404, R"({"error":"invalid_code"})"};
const CannedReply goodCode{"GET", "/v1/account/signup_code/good", 200,
                           R"({"user":{"email":"a@b.c","name":"A"}})"};
// This error sends the wizard back to the name question instead of ending it.
const CannedReply kNameTaken{"POST", "/v1/account/signup", 400, R"({"error":"username_taken"})"};

const Step signIn{"Are you creating a new account", "n"};
const Step signUp{"Are you creating a new account", "y"};

// Each row repeats the full path from the first question, since every test starts a new wizard. A
// prompt can occur twice: NameAfterTakenName answers "Organization name: " once, has the name
// refused, and is interrupted when the same prompt returns.
const Interruption interruptions[] = {
    {"OverwriteQuestion",
     {},
     "Do you wish to continue? ",
     "Do you wish to continue? ?(y/n)",
     {},
     true},
    {"NewAccountQuestion",
     {},
     "Are you creating a new account",
     "Are you creating a new account?(y/n)",
     {}},
    {"MenuChoice", {signIn}, " >> ", " >> ", {}},
    {"CompanyName", {signIn, {" >> ", "1"}}, "Company name: ", "Company name: ", {}},
    {"ApiKey", {signIn, {" >> ", "1"}, {"Company name: ", "acme"}}, "API Key: ", "API Key: ", {}},
    {"SecretKey",
     {signIn, {" >> ", "1"}, {"Company name: ", "acme"}, {"API Key: ", "k"}},
     "Secret Key: ",
     "Secret Key: ",
     {}},
    {"LoginName", {signIn, {" >> ", "2"}}, "Company (or email): ", "Company (or email): ", {}},
    {"LoginPassword",
     {signIn, {" >> ", "2"}, {"Company (or email): ", "acme"}},
     "Password: ",
     "Password: ",
     {}},
    {"ResetAccount", {signIn, {" >> ", "3"}}, "Email or Company: ", "Email or Company: ", {}},
    {"FirstCode", {signUp}, "Please enter that code now: ", "Please enter that code now: ", {}},
    {"RetriedCode",
     {signUp, {"Please enter that code now: ", "bad"}},
     "Validation code: ",
     "Validation code: ",
     {badCode}},
    {"ConfirmAddress",
     {signUp, {"Please enter that code now: ", "good"}},
     "Continue registering this address",
     "Continue registering this address?(y/n)",
     {goodCode}},
    {"OrganizationName",
     {signUp, {"Please enter that code now: ", "good"}, {"Continue registering this address", "y"}},
     "Organization name: ",
     "Organization name: ",
     {goodCode}},
    {"FirstPassword",
     {signUp,
      {"Please enter that code now: ", "good"},
      {"Continue registering this address", "y"},
      {"Organization name: ", "acme"}},
     "Enter a password: ",
     "Enter a password: ",
     {goodCode}},
    {"PasswordConfirmation",
     {signUp,
      {"Please enter that code now: ", "good"},
      {"Continue registering this address", "y"},
      {"Organization name: ", "acme"},
      {"Enter a password: ", "pw"}},
     "Confirm password: ",
     "Confirm password: ",
     {goodCode}},
    {"NameAfterTakenName",
     {signUp,
      {"Please enter that code now: ", "good"},
      {"Continue registering this address", "y"},
      {"Organization name: ", "acme"},
      {"Enter a password: ", "pw"},
      {"Confirm password: ", "pw"}},
     "Organization name: ",
     "Organization name: ",
     {goodCode, kNameTaken}},
};

class InterruptionTest : public WizardTest, public ::testing::WithParamInterface<Interruption> {};

TEST_P(InterruptionTest, EndsTheWizardAtOnceWithStatusZeroAndWritesNothing) {
    const Interruption& c = GetParam();
    const std::string oldFile = "company: old\nkey: old\nsecret: old\n";
    if (c.fileExists) WriteFile(oldFile, 0644);
    for (const Step& step : c.before) script.Answer(step.prompt, step.answer);
    script.Fail(c.interrupted);
    for (const CannedReply& reply : c.replies) {
        transport.Reply(reply.method, reply.target, reply.status, reply.body);
    }

    // Run gives a status only when Setup ends through ExitRequest; a normal return would be
    // nullopt and fail here.
    EXPECT_EQ(RunSetup(), 0);

    const std::string shown = Screen();
    // Stops at a screen that is too short: the unsigned subtraction below would wrap and substr
    // would throw.
    ASSERT_GE(shown.size(), c.shown.size());
    // Only the end of the screen is compared, so any text printed after the interrupted prompt
    // fails the test.
    EXPECT_EQ(shown.substr(shown.size() - c.shown.size()), c.shown) << "printed after the prompt";
    EXPECT_EQ(output.Err(), "");
    if (c.fileExists) {
        EXPECT_EQ(FileText(), oldFile);
    } else {
        EXPECT_FALSE(FileExists());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryQuestion, InterruptionTest, ::testing::ValuesIn(interruptions),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tuvo::testing
