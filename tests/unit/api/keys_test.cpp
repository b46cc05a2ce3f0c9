#include "api/keys.hpp"

#include <limits>
#include <tuple>

#include "support/seams_fixture.hpp"

namespace tuvo::testing {
namespace {

using KeysTest = SeamsTest;

TEST_F(KeysTest, CreateLeavesAnEmptyDescriptionOutOfTheBody) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {" ", R"({"description":" "})"},
        {"ci <robot> & co", R"({"description":"ci \u003crobot\u003e \u0026 co"})"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        transport_.Reply("POST", "/v1/acme/keys", 200, R"({"public_key": "P", "secret_key": "S"})");
        KeyStructNew pair = Key_Create(cases[i].first);
        // The transport keeps its requests across the loop, so the index of the case is also the
        // index of its request.
        EXPECT_EQ(SentBody(i), cases[i].second);
        EXPECT_EQ(pair.PublicKey, "P");
        EXPECT_EQ(pair.SecretKey, "S");
    }
}

// Both keys must be texts: a reply with just one of them, or with a number for one, ends the
// process although its status is 200.
TEST_F(KeysTest, CreateEndsOnAFailureOrAReplyWithoutTheKeys) {
    const std::tuple<int, std::string, std::string> cases[] = {
        {429, R"({"error": "rate limited"})", "rate limited"},
        {200, R"({"public_key": "P"})", "Bad API response: missing secret_key"},
        {200, R"({"public_key": 12, "secret_key": "S"})",
         "Bad API response: public_key is not a text"},
    };
    for (const auto& [status, body, message] : cases) {
        SCOPED_TRACE(body);
        CapturedOutput output;
        transport_.Reply("POST", "/v1/acme/keys", status, body);
        try {
            Key_Create("d");
            ADD_FAILURE() << "returned";
        } catch (const ExitRequest&) {
        }
        EXPECT_EQ(output.Out(), magic + "\nOops there was an error: " + message + "\n\n");
    }
}

// K2 stays before K1, so the list is not sorted by name or time. 1234.9 is cut to 1234, and -1e300
// stops at the smallest 64-bit value.
TEST_F(KeysTest, ListKeepsTheReplyOrderAndTruncatesTimes) {
    transport_.Reply("GET", "/v1/acme/keys", 200, R"({"keys": [
        {"key": "K2", "description": "", "created": 1234.9},
        {"key": "K1", "description": "laptop", "created": -1e300}]})");
    KeyList keys = Key_List();

    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].Key, "K2");
    EXPECT_EQ(keys[0].Description, "");
    EXPECT_EQ(keys[0].Created, 1234);
    EXPECT_EQ(keys[1].Key, "K1");
    EXPECT_EQ(keys[1].Description, "laptop");
    EXPECT_EQ(keys[1].Created, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(SentBody(), "<none>");
}

// A missing, null or wrongly typed "keys" means no keys rather than an error, and so does an
// entirely empty reply body.
TEST_F(KeysTest, ListWithoutAnArrayOfKeysIsEmpty) {
    for (const char* body : {R"({"keys": []})", R"({})", R"({"keys": "K1"})", R"({"keys": 3})",
                             R"({"keys": true})", R"({"keys": null})", ""}) {
        SCOPED_TRACE(body);
        transport_.Reply("GET", "/v1/acme/keys", 200, body);
        EXPECT_TRUE(Key_List().empty());
    }
}

TEST_F(KeysTest, ListNamesTheElementThatBreaksTheLayout) {
    const std::pair<std::string, std::string> cases[] = {
        {R"([{"key": "K1", "description": "", "created": 1},
             {"key": "K2", "description": ""}])",
         "missing keys[1].created"},
        {R"([{"key": "K1", "description": null, "created": 1}])", "missing keys[0].description"},
        {R"([{"key": ["K1"], "description": "", "created": 1}])", "keys[0].key is not a text"},
        {R"([{"key": "K1", "description": "", "created": "2018-03-05"}])",
         "keys[0].created is not a number"},
        {R"([7])", "missing keys[0].key"},
        {R"([{"key": "K1", "description": "", "created": 1}, 7])", "missing keys[1].key"},
    };
    for (const auto& [keys, message] : cases) {
        SCOPED_TRACE(keys);
        CapturedOutput output;
        transport_.Reply("GET", "/v1/acme/keys", 200, R"({"keys": )" + keys + "}");
        try {
            Key_List();
            ADD_FAILURE() << "returned";
        } catch (const ExitRequest&) {
        }
        EXPECT_EQ(output.Out(),
                  magic + "\nOops there was an error: Bad API response: " + message + "\n\n");
    }
}

// A blank becomes %20, and the slash and question mark are encoded, so a key can't lead to another
// path. The body of a successful reply is not checked: text that is not JSON does no harm.
TEST_F(KeysTest, DeleteEncodesTheKeyAsOnePathSegment) {
    transport_.Reply("DELETE", "/v1/acme/keys/AK%202", 200, "not even json");
    transport_.Reply("DELETE", "/v1/acme/keys/..%2Fsettings%3Fx", 200, "{}");
    Key_Delete("AK 2");
    Key_Delete("../settings?x");
    EXPECT_EQ(SentBody(0), "<none>");
    // One progress text for each of the two requests, and no error after either.
    EXPECT_EQ(output_.Out(), magic + magic);
}

TEST_F(KeysTest, FailedDeleteEndsWithTheServiceMessage) {
    transport_.Reply("DELETE", "/v1/acme/keys/AK2", 404, R"({"error": "unknown key"})");
    EXPECT_EQ(Dies([] { Key_Delete("AK2"); }),
              magic + "\nOops there was an error: unknown key\n\n");
}

}  // namespace
}  // namespace tuvo::testing
