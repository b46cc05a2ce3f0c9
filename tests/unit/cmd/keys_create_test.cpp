/*
 * Runs the command that creates an API key and checks what it sends and prints. Arguments become
 * the description; without them the command asks whether to add one and then for its text. The
 * description goes out in the POST body, and the reply's key and secret are printed as a report
 * that is compared with a golden text.
 */
#include "cmd/keys_create.hpp"

#include "support/golden.hpp"
#include "support/seams_fixture.hpp"

namespace tuvo::testing {
namespace {

using KeysCreateTest = SeamsTest;

// Fills both values into the golden text, so the layout is kept in one place for ordinary and
// hostile-looking keys alike.
std::string NewKeyGolden(const std::string& key, const std::string& secret) {
    return Golden("new_key_report.txt", {{"key", key}, {"secret", secret}});
}

const std::string newKeyReport = NewKeyGolden("AK2", "9f86d081884c7d65");

const std::string createdReply = R"({"public_key": "AK2", "secret_key": "9f86d081884c7d65"})";

TEST_F(KeysCreateTest, NewKeyReport) {
    EXPECT_EQ(NewKeyReport("AK2", "9f86d081884c7d65"), newKeyReport);
}

TEST_F(KeysCreateTest, ArgumentsAreJoinedIntoTheDescriptionWithoutAsking) {
    // One blank joins the arguments and blanks inside them are kept, so two empty arguments give a
    // description of a single blank, not an empty body.
    const std::pair<cli::Args, std::string> cases[] = {
        {{"ci", "robot"}, R"({"description":"ci robot"})"},
        {{"two  blanks", "kept"}, R"({"description":"two  blanks kept"})"},
        {{"", ""}, R"({"description":" "})"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        transport_.Reply("POST", "/v1/acme/keys", 200, createdReply);
        Run(createCmd, cases[i].first);
        // Requests pile up over the loop, so request i belongs to case i.
        EXPECT_EQ(SentBody(i), cases[i].second);
    }
    EXPECT_EQ(output_.Out(), magic + newKeyReport + magic + newKeyReport + magic + newKeyReport);
}

TEST_F(KeysCreateTest, WithoutArgumentsAsksForADescription) {
    const std::string question = "Do you want to add a description? ";
    struct Case {
        std::string yesNo;
        bool yesNoFails;
        bool asksDescription;
        bool descriptionFails;
        std::string body;
    };
    // Only y and yes, in either letter case, lead to the second question; "maybe" counts as no. A
    // prompt that fails, at either question, does not cancel the command: the key is created
    // without a description and the body is empty.
    const Case cases[] = {
        {"n", false, false, false, ""},
        {"maybe", false, false, false, ""},
        {"", true, false, false, ""},
        {"Y", false, true, false, R"({"description":"my laptop"})"},
        {"YES", false, true, false, R"({"description":"my laptop"})"},
        {"y", false, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yesNo);
        // Captures this case alone, apart from the text of the cases before it.
        CapturedOutput output;
        if (c.yesNoFails) {
            prompter_.Fail(question);
        } else {
            prompter_.Answer(question, c.yesNo);
        }
        if (c.asksDescription && c.descriptionFails)
            prompter_.Fail("Description: ", "EOF (CTRL+D)");
        if (c.asksDescription && !c.descriptionFails)
            prompter_.Answer("Description: ", "my laptop");
        transport_.Reply("POST", "/v1/acme/keys", 200, createdReply);
        // The handler is called directly, not through Run, so that an ExitRequest is seen here and
        // reported.
        try {
            createCmd.handler({});
        } catch (const ExitRequest&) {
            ADD_FAILURE() << "ended the process";
        }
        EXPECT_EQ(SentBody(transport_.Requests().size() - 1), c.body);
        EXPECT_EQ(output.Out(), "Do you want to add a description? ?(y/n)" +
                                    std::string(c.asksDescription ? "Description: " : "") + magic +
                                    newKeyReport);
    }
}

TEST_F(KeysCreateTest, FailedCreationPrintsNoReport) {
    transport_.Reply("POST", "/v1/acme/keys", 403, R"({"error": "key limit reached"})");
    // The progress text still comes first, as the request was made; the error takes the place of
    // the report.
    EXPECT_EQ(Run(createCmd, {"spare"}),
              magic + "\nOops there was an error: key limit reached\n\n");
}

TEST_F(KeysCreateTest, KeysFromTheServiceCannotDriveTheTerminal) {
    // Control characters come out as visible text: ESC as ^[, and U+009B, the bytes C2 9B, as
    // M-^[. The byte FF is not valid UTF-8 and becomes U+FFFD, the bytes EF BF BD. The literal is
    // split after \x9B because a hex escape would take in the 1 that follows.
    EXPECT_EQ(NewKeyReport("AK\x1b[2J",
                           "s\xC2\x9B"
                           "1m\xFF"),
              NewKeyGolden("AK^[[2J", "sM-^[1m\xEF\xBF\xBD"));
}

}  // namespace
}  // namespace tuvo::testing
