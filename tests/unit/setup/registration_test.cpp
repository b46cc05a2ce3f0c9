/*
 * Walks the wizard's new-account path, from the emailed code to the written key file, and compares
 * the whole screen with the expected text. Tests queue prompt answers and service replies, call
 * RunSetup once, then check its result, the screen, the configuration file and, in some, the
 * requests sent. A result of nullopt means the wizard ran to its end, while 0 means it stopped
 * early. Expected screens are put together from the texts in the registration namespace and those
 * of the shared fixture.
 */
#include "cmd/keys_create.hpp"
#include "setup/wizard.hpp"
#include "setup/wizard_fixture.hpp"

namespace tuvo::testing {
namespace {

using ::testing::ElementsAre;

namespace registration {

const std::string verificationCode =
    "\n==================== VERIFICATION CODE =====================\n\n"
    "We emailed you a verification code to the email address you\n"
    "entered on our site. We need it to make sure we know you. I mean,\n"
    "you could be anybody right? If you don't have a code you can get\n"
    "one by heading to https://tuvo.io/signup\n\n"
    "Please enter that code now: ";

const std::string invalidCode = "\nThat code isn't valid :( \n\n";

// Shown after the first invalid code only; a second one goes straight back to the validation
// prompt.
const std::string enterAgain =
    "We're going to need you to enter that again. Or go get one by\n"
    "entering your email address at https://tuvo.io/signup and we'll\n"
    "email you a new one.\n\n";

// Takes the address as it should appear on screen, with control characters already in their
// visible form.
std::string Registering(const std::string& email) {
    return "\nRegistering for email address: " + email +
           "\n\nContinue registering this address?(y/n)";
}

const std::string organizationName =
    "\n==================== ORGANIZATION NAME =====================\n\n"
    "We need a name for your organization. All projects you create\n"
    "will belong to this organization. The organization name must\n"
    "be between 3 and 20 characters and only a-z 0-9 underscore and\n"
    "hyphen characters allowed. This name is not visible to your\n"
    "users, it's merely used to manage your account with us, and to\n"
    "identify yourself for API calls.\n\n"
    "Organization name: ";

// The two prompts run together because scripted answers leave no trace in the captured screen. A
// mismatch brings back the heading along with both prompts.
const std::string password =
    "\n========================= PASSWORD =========================\n\n"
    "Enter a password: Confirm password: ";

const std::string mismatch = "\nPasswords don't match, try again!\n\n";

// Ends with the prompt alone: after a refused name the heading is not repeated and the password is
// not asked for again.
const std::string kNameTaken =
    "\nThat company name is not available. Let's give that another shot!\n\n"
    "Organization name: ";

}  // namespace registration

class RegistrationTest : public WizardTest {
  protected:
    // The address is pasted into the JSON text as it stands, so it must already be escaped for
    // JSON; with an invalid code it is unused.
    void CodeCheck(const std::string& code, bool valid, const std::string& email = "") {
        transport.Reply("GET", "/v1/account/signup_code/" + code, valid ? 200 : 404,
                        valid ? R"({"user":{"email":")" + email + R"(","name":"New User"}})"
                              : R"({"error":"invalid_code"})");
    }
    void SignupReply(int status, const std::string& body) {
        transport.Reply("POST", "/v1/account/signup", status, body);
    }
    // Everything up to and including the organisation name, with one matching password.
    void UpToTheFirstSignup(const std::string& company) {
        // The reply to the signup request is left open: the caller queues it next with
        // SignupReply.
        script.Answer("Are you creating a new account", "y");
        script.Answer("Please enter that code now: ", "c1");
        CodeCheck("c1", true, "new@example.com");
        script.Answer("Continue registering this address", "y");
        script.Answer("Organization name: ", company);
        script.Answer("Enter a password: ", "pw");
        script.Answer("Confirm password: ", "pw");
    }
};

TEST_F(RegistrationTest, RetriesCodesPasswordsAndTakenNamesUntilTheAccountExists) {
    script.Answer("Are you creating a new account", "y");
    script.Answer("Please enter that code now: ", "wrong1");
    CodeCheck("wrong1", false);
    script.Answer("Validation code: ", "wrong2");
    CodeCheck("wrong2", false);
    script.Answer("Validation code: ", "Good-Code");
    CodeCheck("Good-Code", true, "new@example.com");
    script.Answer("Continue registering this address", "yes");
    script.Answer("Organization name: ", "Taken1");
    script.Answer("Enter a password: ", "first try");
    // One letter short, so the pair is rejected before anything is sent, and the next pair is the
    // one that reaches the service.
    script.Answer("Confirm password: ", "first tri");
    script.Answer("Enter a password: ", "s3cret pw");
    script.Answer("Confirm password: ", "s3cret pw");
    SignupReply(400, R"({"error":"username_taken"})");
    script.Answer("Organization name: ", "taken2");
    SignupReply(400, R"({"error":"username_taken"})");
    script.Answer("Organization name: ", "My_Org");
    SignupReply(200, R"({"jwt":"signup-jwt"})");
    transport.Reply("POST", "/v1/My_Org/keys", 200, R"({"public_key":"pk9","secret_key":"sk9"})");

    EXPECT_EQ(RunSetup(), std::nullopt);

    using namespace registration;
    // Seven request lines, one for each request sent: three code checks, three signups and the key
    // creation.
    EXPECT_EQ(Screen(), screen::Start(path) + verificationCode + screen::request + invalidCode +
                            enterAgain + "Validation code: " + screen::request + invalidCode +
                            "Validation code: " + screen::request + Registering("new@example.com") +
                            organizationName + password + mismatch + password + screen::request +
                            kNameTaken + screen::request + kNameTaken + screen::request +
                            screen::request + NewKeyReport("pk9", "sk9") + screen::Wrote(path));
    EXPECT_EQ(FileText(), "company: My_Org\nkey: pk9\nsecret: sk9\n");
    EXPECT_TRUE(OwnerOnly());
    // Two pairs, one for the mismatch and one for the match; the two taken names add no more.
    EXPECT_THAT(prompts.hidden, ElementsAre("Enter a password: ", "Confirm password: ",
                                            "Enter a password: ", "Confirm password: "));

    const std::vector<HttpRequest> sent = transport.Requests();
    // Guards the indexing below; entries 0 to 2 are the code checks.
    ASSERT_EQ(sent.size(), 7u);
    // Every attempt carries the accepted code and the settled password.
    EXPECT_EQ(sent[3].body, R"({"code":"Good-Code","company":"Taken1","password":"s3cret pw"})");
    EXPECT_EQ(sent[4].body, R"({"code":"Good-Code","company":"taken2","password":"s3cret pw"})");
    EXPECT_EQ(sent[5].body, R"({"code":"Good-Code","company":"My_Org","password":"s3cret pw"})");
    // The token from the signup reply goes with the key request, so no separate login is made.
    EXPECT_EQ(FakeTransport::Header(sent[6], "x-tuvo-token"), "signup-jwt");
    EXPECT_EQ(sent[6].body, R"({"description":"CLI generated key"})");
}

TEST_F(RegistrationTest, AnyOtherSignupFailureIsShownAndEndsTheWizard) {
    UpToTheFirstSignup("acme");
    SignupReply(400, R"({"error":"username_taken"})");
    script.Answer("Organization name: ", "A!");
    // The status is 400, as for a taken name; the error text decides whether the wizard asks again
    // or shows it and stops.
    SignupReply(400, R"({"error":"Organization names use a-z, 0-9, _ and - only"})");

    EXPECT_EQ(RunSetup(), 0);

    using namespace registration;
    EXPECT_EQ(Screen(), screen::Start(path) + verificationCode + screen::request +
                            Registering("new@example.com") + organizationName + password +
                            screen::request + kNameTaken + screen::request +
                            "\nOrganization names use a-z, 0-9, _ and - only\n\n");
    EXPECT_FALSE(FileExists());
}

TEST_F(RegistrationTest, TheAddressIsShownSafelyAndDecliningItSignsNothingUp) {
    script.Answer("Are you creating a new account", "y");
    script.Answer("Please enter that code now: ", "c1");
    CodeCheck("c1", true, R"(someone\u001b[2J@example.com)");
    script.Answer("Continue registering this address", "n");

    EXPECT_EQ(RunSetup(), 0);

    using namespace registration;
    EXPECT_EQ(Screen(), screen::Start(path) + verificationCode + screen::request +
                            Registering("someone^[[2J@example.com"));
    // The code check is the single request; nothing is sent once the address is declined.
    EXPECT_EQ(transport.Requests().size(), 1u);
    EXPECT_FALSE(FileExists());
}

TEST_F(RegistrationTest, AFailedKeyCreationAfterSignupWritesNoFile) {
    UpToTheFirstSignup("acme");
    SignupReply(200, R"({"jwt":"signup-jwt"})");
    // The signup has succeeded by now, but without keys there is nothing complete to put in the
    // file.
    transport.Reply("POST", "/v1/acme/keys", 429, R"({"error":"Rate limited"})");

    EXPECT_EQ(RunSetup(), 0);

    using namespace registration;
    // Two request lines in a row: the signup that succeeded, then the refused key creation.
    EXPECT_EQ(Screen(), screen::Start(path) + verificationCode + screen::request +
                            Registering("new@example.com") + organizationName + password +
                            screen::request + screen::request +
                            "\nOops there was an error: Rate limited\n\n");
    EXPECT_FALSE(FileExists());
}

}  // namespace
}  // namespace tuvo::testing
