/*
 * Drives the setup wizard from its first question to the configuration file, through key entry,
 * login, password reset and the overwrite question. A test queues the prompt answers and service
 * replies in the order the wizard uses them, then calls RunSetup, and last compares screen,
 * requests and file. RunSetup gives nullopt when the wizard has written its file, and an exit
 * status when it ended without one. Most screens are compared as one whole string, so a stray
 * prompt or blank shows up.
 */
#include "setup/wizard.hpp"

#include "cmd/keys_create.hpp"
#include "setup/wizard_fixture.hpp"

namespace tuvo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SignInTest : public WizardTest {
  protected:
    // Answers the entry questions and picks a menu option.
    void ChooseMenu(const std::string& choice) {
        script.Answer("Are you creating a new account", "n");
        script.Answer(" >> ", choice);
    }
    // Ends with the bare prompt because typed answers are not echoed; each test appends what its
    // choice prints next.
    std::string MenuScreen() const { return screen::Start(path) + screen::menu + " >> "; }
};

TEST_F(SignInTest, ApiKeysAreCheckedAndWrittenWithTheCompanyLowerCased) {
    ChooseMenu("1");
    script.Answer("Company name: ", "AcMe");
    script.Answer("API Key: ", "0123");
    script.Answer("Secret Key: ", "Se: cret");
    // The target holds "acme" for the typed "AcMe", so the lower-casing has to come before the
    // access check.
    transport.Reply("GET", "/v1/acme/ping", 200, R"({"company":"acme"})");

    EXPECT_EQ(RunSetup(), std::nullopt);

    EXPECT_EQ(Screen(), MenuScreen() + screen::inputApiKeys +
                            "Company name: API Key: Secret Key: " + screen::accessCheck +
                            "API Authentication Success!" + std::string(18, ' ') +
                            "\n\nIt looks like you are ready to go!\n" + screen::Wrote(path));
    // The quotes keep YAML from misreading the values: a bare 0123 could be taken for a number,
    // and the colon and blank in "Se: cret" for a mapping. A plain word such as acme stays bare.
    EXPECT_EQ(FileText(), "company: acme\nkey: \"0123\"\nsecret: 'Se: cret'\n");
    EXPECT_TRUE(OwnerOnly());
    EXPECT_THAT(prompts.hidden, ElementsAre("Secret Key: "));
    EXPECT_EQ(FakeTransport::Header(transport.Requests().at(0), "x-tuvo-key"), "0123");
}

TEST_F(SignInTest, ApiKeysTheServiceRefusesEndTheWizardWithoutAFile) {
    ChooseMenu("1");
    script.Answer("Company name: ", "acme");
    script.Answer("API Key: ", "k1");
    script.Answer("Secret Key: ", "wrong");
    transport.Reply("GET", "/v1/acme/ping", 401, R"({"error":"invalid_signature"})");

    // Refused keys end the run with status 0, not an error status, and without a second try: no
    // further answers are queued.
    EXPECT_EQ(RunSetup(), 0);

    EXPECT_EQ(Screen(), MenuScreen() + screen::inputApiKeys +
                            "Company name: API Key: Secret Key: " + screen::accessCheck +
                            "ERROR: invalid_signature\n\n\n"
                            "Check your internet connection or reconfigure your API keys\n\n"
                            "Unfortunately we couldn't verify the API keys you entered..\n");
    EXPECT_FALSE(FileExists());
}

TEST_F(SignInTest, LoginStoresTheCompanyOfTheReplyAndANewKeyPair) {
    ChooseMenu("2");
    script.Answer("Company (or email): ", "Boss@Example.com");
    script.Answer("Password: ", "hunter2");
    // The user types an email address, so the "acme" in the next request and in the file can only
    // come from this reply.
    transport.Reply("POST", "/v1/account/login", 200, R"({"jwt":"jwt-token-1","company":"acme"})");
    transport.Reply("POST", "/v1/acme/keys", 200, R"({"public_key":"pk1","secret_key":"sk1"})");

    EXPECT_EQ(RunSetup(), std::nullopt);

    EXPECT_EQ(Screen(), MenuScreen() + screen::accountLogin +
                            "Company (or email): Password: " + screen::request + screen::request +
                            NewKeyReport("pk1", "sk1") + screen::Wrote(path));
    EXPECT_EQ(FileText(), "company: acme\nkey: pk1\nsecret: sk1\n");
    EXPECT_TRUE(OwnerOnly());
    EXPECT_THAT(prompts.hidden, ElementsAre("Password: "));

    const std::vector<HttpRequest> sent = transport.Requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].body, R"({"login":"Boss@Example.com","password":"hunter2"})");
    // The new pair is made with the token alone: no key pair exists yet.
    EXPECT_EQ(FakeTransport::Header(sent[1], "x-tuvo-token"), "jwt-token-1");
    EXPECT_EQ(FakeTransport::Header(sent[1], "x-tuvo-key"), "");
    EXPECT_EQ(sent[1].body, R"({"description":"CLI generated key"})");
}

TEST_F(SignInTest, AFailedLoginShowsTheReasonAndWritesNothing) {
    ChooseMenu("2");
    script.Answer("Company (or email): ", "acme");
    script.Answer("Password: ", "nope");
    transport.Reply("POST", "/v1/account/login", 401, R"({"error":"invalid_login"})");

    EXPECT_EQ(RunSetup(), 0);

    EXPECT_EQ(Screen(), MenuScreen() + screen::accountLogin + "Company (or email): Password: " +
                            screen::request + "\nCouldn't log you in: invalid_login\n\n");
    EXPECT_FALSE(FileExists());
}

TEST_F(SignInTest, PasswordResetReportsTheOutcomeAndWritesNothing) {
    struct Case {
        int status;
        std::string reply;
        std::string verdict;
    };
    const Case cases[] = {
        {200, "{}", "We found your account and sent you a reset email!"},
        {404, R"({"error":"unknown_account"})", "Sadly we could not find that account..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verdict);
        CapturedOutput screenOfThisCase;
        ChooseMenu("3");
        script.Answer("Email or Company: ", "boss@example.com");
        transport.Reply("POST", "/v1/account/reset", c.status, c.reply);

        EXPECT_EQ(RunSetup(), 0);

        EXPECT_EQ(WithOneFrame(screenOfThisCase.Out()),
                  MenuScreen() + screen::passwordReset + "Email or Company: " + screen::request +
                      "\r" + std::string(32, ' ') + "\n" + c.verdict + "\n\n");
        EXPECT_EQ(transport.Requests().back().body, R"({"user":"boss@example.com"})");
        EXPECT_FALSE(FileExists());
    }
}

TEST_F(SignInTest, OnlyAnExactDigitIsAMenuChoice) {
    script.Answer("Are you creating a new account", "no");
    // Nothing is trimmed or shortened to fit: a blank on either side, a doubled digit and a number
    // off the menu are refused.
    for (const char* invalid : {" 1", "1 ", "11", "4"}) script.Answer(" >> ", invalid);
    // The wizard asks again after each bad choice, so it takes a failing prompt to end the loop.
    script.Fail(" >> ");

    EXPECT_EQ(RunSetup(), 0);

    std::string expected = MenuScreen();
    // Four bad choices make five prompts: the one in MenuScreen and one after each message.
    for (int i = 0; i < 4; ++i) expected += screen::invalidChoice + " >> ";
    EXPECT_EQ(Screen(), expected);
    EXPECT_FALSE(FileExists());
}

TEST_F(WizardTest, AnExistingFileIsKeptUnlessTheUserAgreesToReplaceIt) {
    // Mode 0644 lets the OwnerOnly check below tell an untouched file from one rewritten with the
    // same text.
    WriteFile("company: old\nkey: old\nsecret: old\n", 0644);
    script.Answer("Do you wish to continue? ", "n");

    EXPECT_EQ(RunSetup(), 0);

    EXPECT_EQ(Screen(), screen::overwrite);
    EXPECT_EQ(FileText(), "company: old\nkey: old\nsecret: old\n");
    EXPECT_FALSE(OwnerOnly()) << "the earlier file, untouched";
}

TEST_F(WizardTest, AgreeingToReplaceAFileWritesOnlyTheNewValuesOwnerOnly) {
    // The token and extra entries are ones the wizard does not write, so they would remain only if
    // it merged the old file. The 0644 mode likewise shows whether the old permissions are carried
    // over.
    WriteFile("company: old\ntoken: stale\nextra: 1\n", 0644);
    script.Answer("Do you wish to continue? ", "yes");
    script.Answer("Are you creating a new account", "n");
    script.Answer(" >> ", "1");
    script.Answer("Company name: ", "acme");
    script.Answer("API Key: ", "k2");
    script.Answer("Secret Key: ", "s2");
    transport.Reply("GET", "/v1/acme/ping", 200, "{}");

    EXPECT_EQ(RunSetup(), std::nullopt);

    EXPECT_EQ(FileText(), "company: acme\nkey: k2\nsecret: s2\n");
    EXPECT_TRUE(OwnerOnly());
}

TEST_F(WizardTest, TheFirstRunSwitchRunsTheWizardOnlyWhenNothingIsThere) {
    // Breaking off at the first question is enough to show that the wizard started.
    script.Fail("Are you creating a new account");
    EXPECT_EQ(Run([&] { SetupWhenMissing(path); }), 0);
    EXPECT_EQ(Screen(), screen::Start(path));

    CapturedOutput quiet;
    // There is no key or secret in this file: its presence alone keeps the wizard from starting,
    // complete or not.
    WriteFile("company: acme\n", 0600);
    EXPECT_FALSE(SetupWhenMissing(path));
    EXPECT_EQ(quiet.Out(), "");
}

}  // namespace
}  // namespace tuvo::testing
