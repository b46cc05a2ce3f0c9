/*
 * Runs the describe, get and set commands for project settings against canned service replies and
 * compares the whole printed text. A test that expects a request registers the reply for its
 * method and path first, then calls Run, whose result starts with the text in magic once a request
 * has been made. Get and set share one reply and one listing, so both must print settings alike.
 * Cases that stop at the arguments must leave the transport's list of requests empty.
 */
#include "cmd/projects_settings_describe.hpp"
#include "cmd/projects_settings_get.hpp"
#include "cmd/projects_settings_report.hpp"
#include "cmd/projects_settings_set.hpp"
#include "support/seams_fixture.hpp"

namespace tuvo::testing {
namespace {

using ProjectsSettingsTest = SeamsTest;

// The reply names its settings in exactly the reverse of the expected order, so a command that
// kept the order of the reply would fail here.
TEST_F(ProjectsSettingsTest, DescribePrintsTheCatalogueInByteOrder) {
    transport_.Reply("GET", "/v1/settings_describe", 200, R"({"settings_info": {
        "title": {"type": "text", "default": "", "description": "Shown on top"},
        "moderation": {"type": "boolean", "default": true, "description": "Require a moderator to approve every new post before other members of the forum can see it, which slows conversations down but keeps spam out."},
        "api_key": {"type": "text", "default": "k", "description": "The key\nof the project", "read_only": true},
        "ALLOW_guests": {"type": "boolean", "default": false, "description": "", "read_only": false}}})");
    // Headings are upper-cased and filled to 60 characters, an odd "=" going to the right. A
    // read-only setting shows no default even though the reply gives "k", while an empty default
    // keeps its label. The line feed in the key's description becomes a blank. The long
    // description breaks after 58 characters because "members" would make 66, and its second line
    // of 63 still fits. An empty description keeps its empty line.
    EXPECT_EQ(Run(projectsSettingsDescribeCmd, {"ignored"}),
              magic +
                  "\n"
                  "======================= ALLOW_GUESTS =======================\n"
                  "\n"
                  " Type:    boolean\n"
                  " Default: false\n"
                  "\n"
                  "\n"
                  "\n"
                  "\n"
                  "=================== API_KEY *READ ONLY* ====================\n"
                  "\n"
                  " Type:    text\n"
                  "\n"
                  "The key of the project\n"
                  "\n"
                  "\n"
                  "======================== MODERATION ========================\n"
                  "\n"
                  " Type:    boolean\n"
                  " Default: true\n"
                  "\n"
                  "Require a moderator to approve every new post before other\n"
                  "members of the forum can see it, which slows conversations down\n"
                  "but keeps spam out.\n"
                  "\n"
                  "\n"
                  "========================== TITLE ===========================\n"
                  "\n"
                  " Type:    text\n"
                  " Default: \n"
                  "\n"
                  "Shown on top\n"
                  "\n");
}

TEST_F(ProjectsSettingsTest, DescribeOfAnEmptyCataloguePrintsNothing) {
    transport_.Reply("GET", "/v1/settings_describe", 200, R"({"settings_info": {}})");
    // Without settings there is not even a closing empty line.
    EXPECT_EQ(Run(projectsSettingsDescribeCmd, {}), magic);
}

TEST_F(ProjectsSettingsTest, SettingLinesPadTheNameToTwentyCharacters) {
    // The name and its colon are padded to 20 characters and one blank follows, so "a:" gets 19
    // blanks and a name of 19 characters just one. A longer name is not cut and keeps that blank.
    // Width counts characters, not bytes: "größe" is 5 wide although it takes 7 bytes in UTF-8.
    // The escape byte is made visible before padding, so "^[" counts as two.
    const std::pair<std::string, std::string> cases[] = {
        {"a", "a:                   v\n"},
        {"nineteen_characters", "nineteen_characters: v\n"},
        {"twenty_five_characters_xx", "twenty_five_characters_xx: v\n"},
        {"größe", "größe:               v\n"},
        {"bad\x1b", "bad^[:               v\n"},
    };
    for (const auto& [name, line] : cases) {
        EXPECT_EQ(ProjectSettingLine(name, "v"), line);
    }
}

// Holds a value of each JSON type, with the names out of order, so one reply covers both sorting
// and display.
const std::string allSettingsReply = R"({"settings": {
    "title": "Hello", "moderation": true, "Zebra": false, "limit": 5, "nothing": null,
    "list": [1], "object": {"a": 1}, "_private": "x"}})";

// Text and booleans show their value; the number, null, the list and the object leave it blank.
// Names sort by byte, which puts "Z" (0x5A) before "_" (0x5F) and both before the small letters.
const std::string allSettingsListing =
    "\n"
    "====================== FORUM SETTINGS ======================\n"
    "\n"
    "Zebra:               false\n"
    "_private:            x\n"
    "limit:               \n"
    "list:                \n"
    "moderation:          true\n"
    "nothing:             \n"
    "object:              \n"
    "title:               Hello\n"
    "\n";

TEST_F(ProjectsSettingsTest, GetPrintsEverySettingOfTheProject) {
    transport_.Reply("GET", "/v1/acme/projects/forum/settings", 200, allSettingsReply);
    EXPECT_EQ(Run(projectsSettingsGetCmd, {"forum"}), magic + allSettingsListing);
}

TEST_F(ProjectsSettingsTest, GetPrintsOneSetting) {
    // The project name goes into the path as typed, with its capital, and is upper-cased only for
    // the heading. All settings are requested even for one, which is then picked from the reply.
    transport_.Reply("GET", "/v1/acme/projects/Forum/settings", 200, allSettingsReply);
    EXPECT_EQ(Run(projectsSettingsGetCmd, {"Forum", "moderation", "ignored"}),
              magic +
                  "\n"
                  "====================== FORUM SETTINGS ======================\n"
                  "\n"
                  "moderation:          true\n"
                  "\n");
}

// Names are matched by exact case against the settings in the reply, so the request succeeds and
// the refusal comes after it, in place of the heading.
TEST_F(ProjectsSettingsTest, GetOfASettingInOtherLetterCaseIsNotValid) {
    transport_.Reply("GET", "/v1/acme/projects/forum/settings", 200, allSettingsReply);
    EXPECT_EQ(Run(projectsSettingsGetCmd, {"forum", "Moderation"}),
              magic + "\nOops there was an error: That isn't a valid setting.\n\n");
}

TEST_F(ProjectsSettingsTest, MissingArgumentsAreReportedWithoutARequest) {
    const std::pair<const cli::CommandRecord*, cli::Args> cases[] = {
        {&projectsSettingsGetCmd, {}},
        {&projectsSettingsSetCmd, {}},
        {&projectsSettingsSetCmd, {"forum"}},
        {&projectsSettingsSetCmd, {"forum", "title"}},
    };
    const char* messages[] = {
        "Oops: You must specify a project. Use --help to see usage info",
        "Oops: You must specify a project. Use --help to see usage info",
        "Oops: You must specify a setting to set. Use --help to see usage info",
        "Oops: You must specify a value. Use --help to see usage info",
    };
    // Cases and messages are paired by index, so a new case needs its message at the same
    // position. Each round captures its own output to keep the earlier messages out of the
    // comparison.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        CapturedOutput output;
        Run(*cases[i].first, cases[i].second);
        EXPECT_EQ(output.Out(), "\n" + std::string(messages[i]) + "\n\n");
    }
    EXPECT_TRUE(transport_.Requests().empty());
}

TEST_F(ProjectsSettingsTest, SetSendsTheValueAsTextAndPrintsAllSettings) {
    transport_.Reply("PUT", "/v1/acme/projects/forum/settings", 200, allSettingsReply);
    EXPECT_EQ(Run(projectsSettingsSetCmd, {"forum", "moderation", "true", "ignored"}),
              magic + allSettingsListing);
    // The value stays a JSON string even where the service holds a boolean, and the body names
    // only the setting being changed.
    EXPECT_EQ(SentBody(), R"({"settings":{"moderation":"true"}})");
}

TEST_F(ProjectsSettingsTest, RefusedSetPrintsOnlyTheError) {
    transport_.Reply("PUT", "/v1/acme/projects/forum/settings", 400,
                     R"({"error": "unknown setting: colour"})");
    EXPECT_EQ(Run(projectsSettingsSetCmd, {"forum", "colour", "red"}),
              magic + "\nOops there was an error: unknown setting: colour\n\n");
}

}  // namespace
}  // namespace tuvo::testing
