/*
 * Runs the commands that create, delete and list projects, with a scripted prompter for typed
 * answers and a scripted transport for the service. Answers and replies must be set up before Run,
 * and the expected text follows the order of events: prompts first, then magic once a request is
 * made, then the result or the error. Where a command must stop early, the test also checks that
 * no request was recorded. The last tests cover how the project table copes with odd names and
 * with no rows.
 */
#include "cmd/projects_create.hpp"
#include "cmd/projects_delete.hpp"
#include "cmd/projects_list.hpp"
#include "support/seams_fixture.hpp"

namespace tuvo::testing {
namespace {

using ProjectsTest = SeamsTest;

// The name appears twice, as the project's name and as the end of its address, so callers pass it
// as the command should show it, already in lower case.
std::string DetailsGolden(const std::string& name) {
    return "\n"
           "===================== PROJECT DETAILS ======================\n"
           "\n"
           "Name: " +
           name +
           "\n"
           "Url:  https://tuvo.io/" +
           name +
           "\n"
           "\n"
           "You can manage your project settings via the cli or head\n"
           "to https://app.tuvo.io/settings and login using your\n"
           "company login credentials. You can also learn more about\n"
           "how to embed this project by perusing the client docs here:\n"
           "https://tuvo.io/docs/client.\n"
           "\n";
}

TEST_F(ProjectsTest, CreateLowerCasesTheNameAndShowsTheDetails) {
    transport_.Reply("POST", "/v1/acme/projects/myforum", 200, R"({"name": "myforum"})");
    EXPECT_EQ(Run(projectsCreateCmd, {"MyForum", "ignored"}), magic + DetailsGolden("myforum"));
    // The name travels in the path alone.
    EXPECT_EQ(SentBody(), "");
}

TEST_F(ProjectsTest, CreateLowerCasesBeyondAscii) {
    // The letters are lowered before the path is encoded: "É" becomes "é", whose UTF-8 bytes C3 A9
    // are sent as %C3%A9. The reply carries no name, so the details must come from the lowered
    // argument.
    transport_.Reply("POST", "/v1/acme/projects/%C3%A9t%C3%A9", 200, "{}");
    EXPECT_EQ(Run(projectsCreateCmd, {"ÉTÉ"}), magic + DetailsGolden("été"));
}

TEST_F(ProjectsTest, CreateAsksForTheNameOnlyWithoutArguments) {
    prompter_.Answer("Project name: ", "Forum");
    transport_.Reply("POST", "/v1/acme/projects/forum", 200, "{}");
    EXPECT_EQ(Run(projectsCreateCmd, {}), "Project name: " + magic + DetailsGolden("forum"));

    // An empty argument still counts as a given name: no prompt appears and the request goes out
    // with nothing after the last slash. The fresh capture leaves out the output of the first run.
    CapturedOutput output;
    transport_.Reply("POST", "/v1/acme/projects/", 400, R"({"error": "invalid project name"})");
    Run(projectsCreateCmd, {""});
    EXPECT_EQ(
        output.Out(),
        magic + "\nOops there was an error: Could not create project. invalid project name\n\n");
}

TEST_F(ProjectsTest, CreateCancelledAtThePromptPrintsNothingMore) {
    // The prompt itself is already on the screen when it fails, so it is all that remains; magic
    // must not follow.
    prompter_.Fail("Project name: ");
    EXPECT_EQ(Run(projectsCreateCmd, {}), "Project name: ");
    EXPECT_TRUE(transport_.Requests().empty());
}

const std::string deleteWarning =
    "\n"
    "We need to be very sure you want to delete this project.\n"
    "There is no coming back from this\n"
    "\n"
    "To permanently delete the project type this exactly at the prompt:\n";

// Unlike create, delete keeps the case of the name, both in the sentence to type and in the path.
// A line of 36 blanks comes before the success message.
TEST_F(ProjectsTest, DeleteNeedsTheExactSentence) {
    prompter_.Answer(" >> ", "DELETE MyForum PERMANENTLY");
    transport_.Reply("DELETE", "/v1/acme/projects/MyForum", 200, "{}");
    EXPECT_EQ(Run(projectDeleteCmd, {"MyForum", "other"}),
              deleteWarning + "DELETE MyForum PERMANENTLY\n >> " + magic + std::string(36, ' ') +
                  "\nProject successfully deleted\n\n");
}

TEST_F(ProjectsTest, DeleteRefusesAnyOtherSentence) {
    // Each answer differs from the sentence in one way: the case of the words, a doubled blank, a
    // trailing blank, and the case of the name. The answer must therefore be compared as typed,
    // without trimming or folding.
    for (const char* typed : {"delete MyForum permanently", "DELETE  MyForum PERMANENTLY",
                              "DELETE MyForum PERMANENTLY ", "DELETE myforum PERMANENTLY"}) {
        SCOPED_TRACE(typed);
        CapturedOutput output;
        prompter_.Answer(" >> ", typed);
        Run(projectDeleteCmd, {"MyForum"});
        EXPECT_EQ(output.Out(),
                  deleteWarning +
                      "DELETE MyForum PERMANENTLY\n >> "
                      "You didn't enter the string exactly so we're not going to delete it\n");
    }
    EXPECT_TRUE(transport_.Requests().empty());
}

// Here an empty argument does lead to the prompt, where create would send it. The blank inside the
// name is kept in the sentence and becomes %20 in the path.
TEST_F(ProjectsTest, DeleteAsksForTheNameAndKeepsItsBlanks) {
    prompter_.Answer("Project to delete: ", "My Forum");
    prompter_.Answer(" >> ", "DELETE My Forum PERMANENTLY");
    transport_.Reply("DELETE", "/v1/acme/projects/My%20Forum", 404,
                     R"({"error": "no such project"})");
    EXPECT_EQ(Run(projectDeleteCmd, {""}), "Project to delete: " + deleteWarning +
                                               "DELETE My Forum PERMANENTLY\n >> " + magic +
                                               "\nOops there was an error: no such project\n\n");
}

TEST_F(ProjectsTest, DeleteCancelledAtAPromptPrintsNothingMore) {
    prompter_.Fail("Project to delete: ");
    EXPECT_EQ(Run(projectDeleteCmd, {}), "Project to delete: ");

    CapturedOutput output;
    // The reason given for the failure must not reach the output, which ends at the second prompt.
    prompter_.Fail(" >> ", "EOF (CTRL+D)");
    Run(projectDeleteCmd, {"forum"});
    EXPECT_EQ(output.Out(), deleteWarning + "DELETE forum PERMANENTLY\n >> ");
    EXPECT_TRUE(transport_.Requests().empty());
}

TEST_F(ProjectsTest, ListDrawsTheTableBetweenEmptyLines) {
    transport_.Reply("GET", "/v1/acme/projects", 200, R"({"projects": [
        {"name": "forum", "created": 1520240645}, {"name": "support-site", "created": 1523467800}]})");
    // A column is as wide as its widest cell plus a blank on each side: "support-site" has 12
    // characters, giving 14 dashes. Headings are centred, with a spare blank on the right, and
    // cells are aligned left.
    EXPECT_EQ(Run(projectsListCmd, {"ignored"}), magic +
                                                     "\n"
                                                     "+--------------+------------+\n"
                                                     "|     NAME     |  CREATED   |\n"
                                                     "+--------------+------------+\n"
                                                     "| forum        | 2018-03-05 |\n"
                                                     "| support-site | 2018-04-11 |\n"
                                                     "+--------------+------------+\n"
                                                     "\n");
}

// A bad byte or a lone surrogate in a reply reads as U+FFFD instead of making the reply unreadable.
TEST_F(ProjectsTest, RepliesWithBadBytesStillShow) {
    transport_.Reply("GET", "/v1/acme/projects", 200,
                     "{\"projects\": [{\"name\": \"caf\xC3\", \"created\": 1520240645},"
                     R"( {"name": "x\ud800y", "created": 1523467800}]})");
    // The replacement character takes three bytes but counts as one column. The first name is thus
    // 4 wide, like the heading, and the second is 3 wide and gets one more blank.
    const std::string table = magic +
                              "\n"
                              "+------+------------+\n"
                              "| NAME |  CREATED   |\n"
                              "+------+------------+\n"
                              "| caf\xEF\xBF\xBD | 2018-03-05 |\n"
                              "| x\xEF\xBF\xBDy  | 2018-04-11 |\n"
                              "+------+------------+\n"
                              "\n";
    EXPECT_EQ(Run(projectsListCmd, {}), table);

    transport_.Reply("GET", "/v1/acme/projects", 400, "{\"error\":\"bad \xFF byte\"}");
    // Both runs share one capture, so the second result still begins with the first table.
    EXPECT_EQ(Run(projectsListCmd, {}),
              table + magic + "\nOops there was an error: bad \xEF\xBF\xBD byte\n\n");
}

TEST_F(ProjectsTest, EmptyListAndHostileNames) {
    // With no rows the headings alone set the widths, so CREATED takes 9 dashes instead of the 12
    // a date needs.
    EXPECT_EQ(ProjectListTable({}),
              "\n"
              "+------+---------+\n"
              "| NAME | CREATED |\n"
              "+------+---------+\n"
              "+------+---------+\n"
              "\n");
    // The width is taken after escape bytes are made visible: the name becomes 14 characters,
    // giving 16 dashes. A creation time of 0 is shown as a date like any other, not left blank.
    EXPECT_EQ(ProjectListTable({{"\x1b[31mred\x1b[0m", 0}}),
              "\n"
              "+----------------+------------+\n"
              "|      NAME      |  CREATED   |\n"
              "+----------------+------------+\n"
              "| ^[[31mred^[[0m | 1970-01-01 |\n"
              "+----------------+------------+\n"
              "\n");
}

}  // namespace
}  // namespace tuvo::testing
