#include "platform/net/json_check.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tuvo {
namespace {

struct Case {
    std::string text;
    bool valid;
};

bool IsOneJsonValue(const std::string& text, int maxDepth) {
    return CheckOneJsonValue(text, maxDepth).has_value();
}

// A failed EXPECT_EQ does not end the loop, so one run reports each wrong row. The brackets around
// the text make an empty or blank one visible in the message.
void ExpectChecks(const std::vector<Case>& cases) {
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(valid, IsOneJsonValue(text, 512)) << '[' << text << ']';
    }
}

// The zero-byte row passes its length of 4, because a string built from the literal alone would
// stop at the zero and hold the valid text [1].
TEST(JsonCheck, OneValueWithWhiteSpaceAroundAndNothingElse) {
    ExpectChecks({
        {"{}", true},
        {"[]", true},
        {" \t\r\n{ } \n", true},
        {"[ ]", true},
        {"true", true},
        {"false", true},
        {"null", true},
        {"\"\"", true},
        {R"({"a":[1,{"b":null}],"c":"d"})", true},
        {R"({ "a" : 1 , "b" : [ true , false ] })", true},
        {"", false},
        {"   ", false},
        {"\xEF\xBB\xBF{}", false},  // a byte order mark is not white space
        {"\f{}", false},            // nor is a form feed
        {"{}}", false},
        {"[]]", false},
        {"{} x", false},
        {"1 2", false},
        {"[1,]", false},
        {"[,1]", false},
        {"[1 2]", false},
        {R"({"a":1,})", false},
        {R"({"a" 1})", false},
        {R"({"a":})", false},
        {R"({a:1})", false},
        {R"({1:1})", false},
        {"{'a':1}", false},
        {"[1}", false},
        {"{\"a\":1]", false},
        {"[", false},
        {"[[]", false},
        {"{\"a\":", false},
        {"tru", false},
        {"True", false},
        {"nul", false},
        {"nulll", false},
        {"NaN", false},
        {"Infinity", false},
        {std::string("[1]\0", 4), false},  // a zero byte after the value
    });
}

// The range is judged on the whole value, not on the exponent: 0.001e312 is 1e309 and too large,
// while 0.0000e99999 is zero and passes.
TEST(JsonCheck, NumbersAsTheGrammarWritesThem) {
    ExpectChecks({
        {"0", true},
        {"-0", true},
        {"12", true},
        {"-12.50", true},
        {"0.5", true},
        {"1e5", true},
        {"1E+5", true},
        {"1e-5", true},
        {"-0.5e3", true},
        {"1.5E-07", true},
        {"[0,-0,1]", true},
        {"-", false},
        {"+1", false},
        {"01", false},
        {"-01", false},
        {"[00]", false},
        {"1.", false},
        {".5", false},
        {"1.e5", false},
        {"1e", false},
        {"1e+", false},
        {"1E-", false},
        {"0x10", false},
        {"1_000", false},
        {"- 1", false},
        // Within the range of a double, or too near zero to tell from it.
        {"1.7976931348623157e308", true},
        {"1e-400", true},
        {"0.0000e99999", true},
        {"0." + std::string(400, '0') + "1", true},
        {"1e400", false},
        {"-1e400", false},
        {"1e99999999999999999999", false},
        {"0.001e312", false},
        {std::string(400, '9'), false},
    });
}

// In raw literals the backslashes reach the checker as escapes to resolve; in ordinary ones the
// compiler puts the byte itself into the text.
TEST(JsonCheck, StringsAsTheGrammarWritesThem) {
    ExpectChecks({
        {R"("plain")", true},
        {R"("q\" b\\ s\/ \b\f\n\r\t")", true},
        {R"("\u00e9\u00E9 \u0000")", true},
        {R"("\ud83d\ude00")", true},  // a surrogate pair
        {"\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"", true},
        {"\"\x7F\"", true},      // DEL is no control character here
        {R"("\ud800")", false},  // lone surrogates
        {R"("\udc00")", false},
        {R"("\ud83d\u0041")", false},
        {R"("\ud83dx")", false},
        {R"("\u12")", false},
        {R"("\uZZZZ")", false},
        {R"("\x41")", false},
        {R"("\a")", false},
        {R"("\)", false},
        {"\"a\x01\"", false},  // control characters
        {"\"a\nb\"", false},
        {"\"a\tb\"", false},
        {"\"\\", false},
        {"\"abc", false},
        {"\"\xFF\"", false},              // not UTF-8
        {"\"\xC0\xAF\"", false},          // overlong
        {"\"\xED\xA0\x80\"", false},      // a surrogate
        {"\"\xF4\x90\x80\x80\"", false},  // beyond U+10FFFF
        {"\"\xC3\"", false},              // cut short
        {"\xC3\xA9", false},              // outside a string
    });
}

TEST(JsonCheck, NestingUpToTheLimit) {
    const auto arrays = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(IsOneJsonValue(arrays(3), 3));
    EXPECT_FALSE(IsOneJsonValue(arrays(4), 3));
    // The limit counts what is open at once: six brackets and braces open here, but never more
    // than three together, since each closing gives its level back.
    EXPECT_TRUE(IsOneJsonValue("[[[1],[2]],{\"a\":{\"b\":1}}]", 3));
    // The empty array under b is a fourth level, refused although it holds nothing.
    EXPECT_FALSE(IsOneJsonValue("[[[1],[2]],{\"a\":{\"b\":[]}}]", 3));
    EXPECT_FALSE(IsOneJsonValue(std::string(1'000'000, '['), 512));  // no stack grows with depth
    // A value that is no array or object takes no level, so it passes even with a limit of 0.
    EXPECT_TRUE(IsOneJsonValue("1", 0));
    EXPECT_FALSE(IsOneJsonValue("[]", 0));
}

// The index lists the containers of at least kLongContainerBytes among the first three levels,
// in the order they start, with their ends and counts; commas within texts or deeper containers
// count for none of them.
TEST(JsonCheck, IndexesTheLongContainersOfTheFirstLevels) {
    const std::string filler(kLongContainerBytes, 'x');
    const std::string longText = "\"" + filler + ",\"";
    const std::string deep = "[[" + longText + "]]";  // at levels 4 and 5: not indexed
    const std::string text = "{\"a\":[1,2,{\"b\":" + deep + ",\"c\":2}],\"short\":[1,2,3],\"d\":[" +
                             longText + "," + longText + "]}";
    const std::optional<ContainerIndex> index = CheckOneJsonValue(text, 512);
    ASSERT_TRUE(index.has_value());
    const std::size_t a = text.find("[1,2,{"), aEnd = text.find(",\"short\"");
    const std::size_t d = text.rfind("[\"x");
    const ContainerIndex expected = {
        {0, text.size(), 3},                 // the object: a, short and d
        {a, aEnd, 3},                        // a: 1, 2 and the object
        {text.find("{\"b\""), aEnd - 1, 2},  // the object in a: b and c
        {d, text.size() - 1, 2},             // d: two texts
    };
    EXPECT_EQ(*index, expected);

    EXPECT_EQ(CheckOneJsonValue("[1,{\"a\":[]},\"x\"]", 512), ContainerIndex{});  // all short
    EXPECT_FALSE(CheckOneJsonValue("[" + longText, 512).has_value());
}

}  // namespace
}  // namespace tuvo
