/*
 * Checks reading the catalogue of settings and reading and changing the settings of one project,
 * all against canned replies. The catalogue is strict: an entry with a missing or wrongly typed
 * member ends the process with an error naming it. The values of a project are lenient: whatever
 * JSON they hold becomes text, empty where it is neither a boolean nor a text. In both, a missing
 * or unsuitable outer object gives an empty result.
 */
#include "api/project_settings.hpp"

#include "support/seams_fixture.hpp"

namespace tuvo::testing {
namespace {

using ProjectSettingsTest = SeamsTest;

// The catalogue is requested without credentials, even though a token and a key pair could be
// configured. A JSON false as default becomes the text "false", and read_only counts as false when
// it is missing or null.
TEST_F(ProjectSettingsTest, DescribeReadsEachKindAndSendsNoCredentials) {
    config_.Override("token", "t.o.k");
    transport_.Reply("GET", "/v1/settings_describe", 200, R"({"settings_info": {
        "moderation": {"type": "boolean", "default": false, "description": "Hold posts"},
        "title": {"type": "text", "default": "", "description": "Shown on top", "read_only": null},
        "Boolean_ish": {"type": "Boolean", "default": "yes", "description": "d"},
        "api_key": {"type": "text", "default": "k", "description": "d", "read_only": true}}})");
    SettingsCatalogue catalogue = Project_Settings_Describe();

    ASSERT_EQ(catalogue.size(), 4u);
    const SettingStruct& moderation = catalogue.at("moderation");
    EXPECT_EQ(moderation.Type, "boolean");
    EXPECT_EQ(moderation.Default, "false");
    EXPECT_EQ(moderation.Description, "Hold posts");
    EXPECT_FALSE(moderation.ReadOnly);
    EXPECT_EQ(catalogue.at("title").Default, "");
    EXPECT_FALSE(catalogue.at("title").ReadOnly);
    // The type is matched with its case: "Boolean" is not "boolean", so the default is read as a
    // text and "yes" is accepted.
    EXPECT_EQ(catalogue.at("Boolean_ish").Default, "yes");
    EXPECT_TRUE(catalogue.at("api_key").ReadOnly);

    const HttpRequest request = transport_.Requests().at(0);
    // An empty text from Header stands for a header that was not sent.
    for (const char* header :
         {"x-tuvo-key", "x-tuvo-timestamp", "x-tuvo-signature", "x-tuvo-token"}) {
        EXPECT_EQ(FakeTransport::Header(request, header), "") << header;
    }
}

// An array or a text in place of the object is treated like a missing one and gives no error.
TEST_F(ProjectSettingsTest, DescribeWithoutACatalogueObjectIsEmpty) {
    for (const char* body : {R"({})", R"({"settings_info": []})", R"({"settings_info": "x"})"}) {
        transport_.Reply("GET", "/v1/settings_describe", 200, body);
        EXPECT_TRUE(Project_Settings_Describe().empty()) << body;
    }
}

// The type decides what the default may be: "boolean" needs a JSON boolean, so the text "true" is
// refused, and "text" refuses false. The path in each message includes the name of the setting,
// here s. An entry that is no object, such as "flat", is reported by its first missing member,
// type.
TEST_F(ProjectSettingsTest, DescribeNamesTheSettingThatBreaksTheLayout) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"default": "x", "description": "d"})", "missing settings_info.s.type"},
        {R"({"type": "boolean", "default": "true", "description": "d"})",
         "settings_info.s.default is not a boolean"},
        {R"({"type": "text", "default": false, "description": "d"})",
         "settings_info.s.default is not a text"},
        {R"({"type": "text", "default": "", "description": "d", "read_only": "no"})",
         "settings_info.s.read_only is not a boolean"},
        {R"({"type": "text", "default": ""})", "missing settings_info.s.description"},
        {R"("flat")", "missing settings_info.s.type"},
    };
    for (const auto& [entry, message] : cases) {
        SCOPED_TRACE(entry);
        CapturedOutput output;
        // Puts the entry under the name s, which is where the s in the expected messages comes
        // from.
        transport_.Reply("GET", "/v1/settings_describe", 200,
                         R"({"settings_info": {"s": )" + entry + "}}");
        try {
            Project_Settings_Describe();
            ADD_FAILURE() << "returned";
        } catch (const ExitRequest&) {
        }
        EXPECT_EQ(output.Out(),
                  magic + "\nOops there was an error: Bad API response: " + message + "\n\n");
    }
}

// Booleans become "true" or "false" and texts stay as they are. Numbers, nulls, arrays and objects
// keep their name but get an empty value, so 3 is not turned into "3".
TEST_F(ProjectSettingsTest, GetTurnsEveryValueIntoText) {
    transport_.Reply("GET", "/v1/acme/projects/my%20forum/settings", 200, R"({"settings": {
        "on": true, "off": false, "title": "Hi", "n": 3, "nothing": null, "list": [1],
        "object": {"a": "b"}}})");
    ProjectSettings values = Project_Settings_Get("my forum");

    const ProjectSettings expected = {{"on", "true"},  {"off", "false"}, {"title", "Hi"}, {"n", ""},
                                      {"nothing", ""}, {"list", ""},     {"object", ""}};
    // Compares the whole map, so a name that is dropped or added fails as well as a wrong value.
    EXPECT_EQ(values, expected);
}

TEST_F(ProjectSettingsTest, ReadsWithoutASettingsObjectAreEmpty) {
    for (const char* body : {R"({})", R"({"settings": [true]})", R"({"settings": null})"}) {
        transport_.Reply("GET", "/v1/acme/projects/forum/settings", 200, body);
        EXPECT_TRUE(Project_Settings_Get("forum").empty()) << body;
    }
}

// The value travels as the text "true", not as a JSON boolean. The result comes from the reply
// rather than from what was sent, which is why it also holds title.
TEST_F(ProjectSettingsTest, SetSendsEveryValueAsTextAndReadsTheResult) {
    transport_.Reply("PUT", "/v1/acme/projects/forum/settings", 200,
                     R"({"settings": {"moderation": true, "title": "3"}})");
    ProjectSettings after = Project_Settings_Set("forum", {{"moderation", "true"}});

    EXPECT_EQ(SentBody(), R"({"settings":{"moderation":"true"}})");
    EXPECT_EQ(after, (ProjectSettings{{"moderation", "true"}, {"title", "3"}}));
}

// The process ends instead of returning the old or an empty set of values, and the service's own
// reason is printed.
TEST_F(ProjectSettingsTest, FailedCallsEndWithTheServiceMessage) {
    transport_.Reply("PUT", "/v1/acme/projects/forum/settings", 400,
                     R"({"error": "api_key is read only"})");
    EXPECT_EQ(Dies([] {
                  Project_Settings_Set("forum", {{"api_key", "x"}});
              }),
              magic + "\nOops there was an error: api_key is read only\n\n");
}

}  // namespace
}  // namespace tuvo::testing
