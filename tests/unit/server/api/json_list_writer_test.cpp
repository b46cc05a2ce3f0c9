/*
 * Compares the exact text JsonListWriter produces and then has nlohmann's parser read it back, so
 * that both the formatting and the validity of the JSON are covered. Rows are added through Row,
 * whose result takes chained members, and Finish ends the writer.
 */
#include "server/api/json_list_writer.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tuvo::server {
namespace {

using namespace std::string_literals;

// Finish is called on an rvalue, so the writer is spent once the text has been taken.
std::string OneText(std::string_view value) {
    JsonListWriter writer("rows");
    writer.Row().Text("t", value);
    return std::move(writer).Finish();
}

TEST(JsonListWriter, WritesRowsInOrderWithTheirMembersInOrder) {
    EXPECT_EQ(R"({"keys":[]})", JsonListWriter("keys").Finish());

    JsonListWriter writer("keys");
    writer.Row().Text("key", "K1").Text("description", "").Number("created", 1700000000);
    writer.Row().Text("key", "K2").Text("description", "ci").Number("created", -1);
    // A row without members still counts and is written as {}.
    writer.Row();
    const std::string text = std::move(writer).Finish();
    EXPECT_EQ(R"({"keys":[{"key":"K1","description":"","created":1700000000},)"
              R"({"key":"K2","description":"ci","created":-1},{}]})",
              text);
    EXPECT_EQ(nlohmann::json::parse(R"({"keys": [
                  {"key": "K1", "description": "", "created": 1700000000},
                  {"key": "K2", "description": "ci", "created": -1}, {}]})"),
              nlohmann::json::parse(text));
}

// Whatever bytes a stored text holds, the reply is valid JSON that reads back as the text, with
// U+FFFD for each byte that is not valid UTF-8.
TEST(JsonListWriter, EscapesTextsAndReplacesBytesThatAreNotUtf8) {
    // One U+FFFD stands for each bad byte, not for each bad sequence: the cut "\xE2\x9C" gives two
    // and the encoded surrogate "\xED\xA0\x80" three. 0x7F stays as it is, since JSON requires
    // escapes only below 0x20.
    const struct {
        // A std::string, because one value holds a NUL byte at which a C string would end.
        // Literals such as "a\xFF" "b" are split because a hex escape would take the "b" as a
        // further digit.
        std::string value;
        std::string written;  // between the quotes
        std::string read;
    } cases[] = {
        {"plain words", "plain words", "plain words"},
        {"say \"hi\" \\o/", R"(say \"hi\" \\o/)", "say \"hi\" \\o/"},
        {"\b\t\n\f\r", R"(\b\t\n\f\r)", "\b\t\n\f\r"},
        {"a\0b\x1f\x7f"s,
         R"(a\u0000b\u001f)"
         "\x7f",
         "a\0b\x1f\x7f"s},
        {"caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80",
         "caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"cut \xE2\x9C", "cut \xEF\xBF\xBD\xEF\xBF\xBD", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC0\xAF\"", "\xEF\xBF\xBD\xEF\xBF\xBD\\\"", "\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& [value, written, read] : cases) {
        const std::string text = OneText(value);
        EXPECT_EQ(R"({"rows":[{"t":")" + written + R"("}]})", text) << value;
        EXPECT_EQ(read, nlohmann::json::parse(text).at("rows").at(0).at("t")) << value;
    }
}

}  // namespace
}  // namespace tuvo::server
