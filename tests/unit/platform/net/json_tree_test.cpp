#include "platform/net/json_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace tuvo {
namespace {

// EXPECT_TRUE records a failure without stopping, so a refused text yields a default JsonTree. The
// caller's comparisons then fail in the ordinary way instead of reading from an empty optional.
JsonTree ParseOrFail(const std::string& text) {
    std::optional<JsonTree> tree = JsonTree::Parse(text);
    EXPECT_TRUE(tree.has_value()) << text;
    return tree.value_or(JsonTree());
}

// "none" for a handle with no value, else its serialisation.
std::string Shown(const JsonTree& tree) {
    // HasValue has to be asked first, because a handle without a value serialises as {} and would
    // look like an empty object.
    return tree.HasValue() ? tree.Serialize() : "none";
}

// Parse is more lenient than IsOneJsonValue in one respect: bad UTF-8 inside a closed text is
// accepted. The rows with unclosed texts make sure that this leniency does not also let a broken
// text through.
TEST(JsonTreeParse, AcceptsExactlyOneValueWithWhiteSpaceAround) {
    const struct {
        std::string text;
        bool parses;
    } cases[] = {
        {R"({"a":1})", true},   {" \t\r\n[1, 2]\n ", true},
        {R"("text")", true},    {"null", true},
        {"-0.5e3", true},       {"", false},
        {" \n", false},         {"{} {}", false},
        {"1 2", false},         {R"({"a":1,})", false},
        {"{'a':1}", false},     {"\xEF\xBB\xBF{}", false},  // a byte order mark is not white space
        {"\"\xFF\"", true},                                 // invalid UTF-8 in a text
        {"\xFF", false},                                    // ... but not outside one
        {"[\"\xFF]", false},                                // an unclosed text
        {"\"\\ud800", false},                               // an unclosed text ending in an escape
        {"\"a\x01\"", false},                               // a control character in a text
        {"\"\\uZZZZ\"", false},                             // an escape without four hex digits
        {"1e400", false},                                   // beyond the range of a double
        {"NaN", false},
    };
    for (const auto& [text, parses] : cases) {
        EXPECT_EQ(parses, JsonTree::Parse(text).has_value()) << text;
    }
}

// Each byte that is not valid UTF-8 and each lone surrogate escape reads as U+FFFD (shown here
// serialised); the rest of the text reads as usual.
TEST(JsonTreeParse, BadBytesAndLoneSurrogatesInTextsReadAsReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    const struct {
        std::string text;
        std::string read;
    } cases[] = {
        {"{\"error\":\"bad \xFF byte\"}", "{\"error\":\"bad " + r + " byte\"}"},
        {"[\"\xC3\", \"\xC3\xA9\", \"\xE2\x82\"]",
         "[\"" + r + "\",\"\xC3\xA9\",\"" + r + r + "\"]"},
        {"\"\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80\"",  // overlong, surrogate, beyond U+10FFFF
         "\"" + r + r + " " + r + r + r + " " + r + r + r + r + "\""},
        {"{\"\xFF\":1}", "{\"" + r + "\":1}"},  // a member name too
        {R"(["\ud800", "\uDC00x", "a\ud83d\ud83d\ude00b", "\ud83d\u0041"])", "[\"" + r + "\",\"" +
                                                                                 r + "x\",\"a" + r +
                                                                                 "\xF0\x9F\x98\x80"
                                                                                 "b\",\"" +
                                                                                 r + "A\"]"},
        {R"(["\\ud800", "\"\ud800", "\\\ud800"])",
         "[\"\\\\ud800\",\"\\\"" + r + "\",\"\\\\" + r + "\"]"},        // escaped backslashes
        {R"("\ud83d\ude00 \u00e9")", "\"\xF0\x9F\x98\x80 \xC3\xA9\""},  // nothing to repair
    };
    for (const auto& [text, read] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseOrFail(text).Serialize(), read);
    }
}

// At most 512 objects and arrays open at once, in any mix; deeper nesting is refused however it
// is built, and a refused text of any depth is read without exhausting the stack.
TEST(JsonTreeParse, RefusesNestingDeeperThan512Levels) {
    // The innermost array is empty and counts as a level: arrays(2) is [[]].
    const auto arrays = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const auto objects = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += R"({"a":)";
        return text + "1" + std::string(depth, '}');
    };
    const auto mixed = [](int depth) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            // Objects open at even steps and arrays at odd ones. Closings go in at the front
            // because the last one opened closes first: mixed(2) opens with {"a":[ and closes with
            // ]}.
            open += i % 2 ? "[" : R"({"a":)";
            close.insert(0, i % 2 ? "]" : "}");
        }
        return open + "null" + close;
    };
    // In the rows with two branches the outer array adds one level to each: 1 + 511 is just
    // allowed and 1 + 512 is not. The levels of neighbours do not add up.
    const struct {
        std::string text;
        bool parses;
    } cases[] = {
        {arrays(512), true},
        {arrays(513), false},
        {arrays(100000), false},
        {objects(512), true},
        {objects(513), false},
        {objects(100000), false},
        {mixed(512), true},
        {mixed(513), false},
        {"[" + arrays(511) + "," + objects(511) + "]", true},  // two branches at the limit
        {"[" + arrays(511) + "," + objects(512) + "]", false},
    };
    for (const auto& [text, parses] : cases) {
        // Only the first 16 characters are shown, as the longest text has 600001.
        EXPECT_EQ(parses, JsonTree::Parse(text).has_value()) << text.substr(0, 16);
    }
    // One key to start with and 511 added make 512, one for each object, so the path ends at the
    // innermost 1. Reading has to work at the full depth that parsing allows.
    std::string deepest = "a";
    for (int i = 1; i < 512; ++i) deepest += ".a";
    EXPECT_EQ("1", ParseOrFail(objects(512)).Path(deepest).Serialize());
}

// Texts read with their escapes resolved, also in member names; numbers as the nearest double.
TEST(JsonTreeParse, TextsAndNumbersReadAsWritten) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    const struct {
        std::string json;
        std::string text;
    } texts[] = {
        {R"("plain")", "plain"},
        {R"("")", ""},
        {R"("q\" b\\ s\/ \b\f\n\r\t")", "q\" b\\ s/ \b\f\n\r\t"},
        {R"("\u00e9\u00E9 \u20ac \ud83d\ude00 \u0000!")",
         "\xC3\xA9\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 " + std::string(1, '\0') + "!"},
        {R"("\ud800 \udc00\ud83d")", r + " " + r + r},
        {"\"bad \xFF\"", "bad " + r},
    };
    for (const auto& [json, text] : texts) {
        EXPECT_EQ(text, ParseOrFail(json).Text()) << json;
        // The same quoted text serves as a member name and is looked up by its resolved form, so
        // names and values must be decoded alike. One row puts a zero byte into the name.
        EXPECT_EQ(1.0, ParseOrFail("{" + json + ":1}").Lookup({text}).Number()) << json;
    }

    // A value too small for a double reads as 0, and one with too many digits is rounded.
    const struct {
        std::string json;
        double number;
    } numbers[] = {
        {"0", 0.0},
        {"-0.5e3", -500.0},
        {"1E2", 100.0},
        {"0.1", 0.1},
        {"1e-400", 0.0},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"1.7976931348623157e308", 1.7976931348623157e308},
    };
    for (const auto& [json, number] : numbers) {
        // at(0) throws if the array has no child, which fails the test instead of reading past the
        // end.
        EXPECT_EQ(number, ParseOrFail("[" + json + "]").Children().at(0).Number()) << json;
    }
}

// Of two members with the same name the later one counts, for every way of reading them.
TEST(JsonTreeLookup, TheLaterOfTwoMembersWithOneNameCounts) {
    const JsonTree document =
        ParseOrFail(R"({"a":1,"b":{"c":2},"a":{"x":3},"b\u0000":4,"\u0061":5})");
    EXPECT_EQ(5.0, document.Lookup({"a"}).Number());
    EXPECT_EQ(R"({"a":5,"b":{"c":2},"b\u0000":4})", document.Serialize());
    const std::map<std::string, JsonTree> members = document.ChildrenMap();
    ASSERT_EQ(3u, members.size());
    EXPECT_EQ(5.0, members.at("a").Number());
    EXPECT_EQ(4.0, members.at(std::string("b\0", 2)).Number());
    EXPECT_EQ(3u, document.Children().size());
    // Looked up together in one pass, members read as they do one by one.
    const std::vector<JsonTree> found = document.Members({"a", "missing", "b", "a"});
    // This has to stop the test on a mismatch, because the indexing below is unchecked.
    ASSERT_EQ(4u, found.size());
    EXPECT_EQ(5.0, found[0].Number());
    EXPECT_FALSE(found[1].HasValue());
    EXPECT_EQ(2.0, found[2].Lookup({"c"}).Number());
    EXPECT_EQ(5.0, found[3].Number());
    // Even a value that is no object answers with a handle for the name, of kind None, so front()
    // has something to return.
    EXPECT_TRUE(ParseOrFail("[1]").Members({"a"}).front().kind() == JsonTree::Kind::None);
}

// Reading a member steps over the values before it, whatever their texts hold: brackets and
// quotes inside texts, escaped quotes and backslashes, and bytes near the brackets' codes (Y, _,
// y, DEL), each at every position within the eight-byte words that the check reads.
TEST(JsonTreeLookup, StepsOverValuesWhateverTheirTextsHold) {
    const std::string tricky[] = {
        R"("]}[{")",
        R"("\"]}")",
        R"("a\\")",
        R"("\\\"}")",
        R"(["Y_y\u007f", {"}": "]"}, [[]], {"a": [{"b": "]]]]]]]]]]"}]}])",
        "\"\x7FYy_\x7F[\"",
        R"({"\"": {"\\": ["\\\\\"", "x"]}})",
    };
    for (const std::string& value : tricky) {
        for (std::size_t pad = 0; pad < 8; ++pad) {
            const std::string text = R"({"a":)" + value + R"(,")" + std::string(pad, 'p') +
                                     R"(":[)" + value + R"(],"z":"last"})";
            SCOPED_TRACE(text);
            const JsonTree document = ParseOrFail(text);
            EXPECT_EQ(document.Lookup({"z"}).Text(), "last");
            const std::vector<JsonTree> found = document.Members({"z", "a"});
            EXPECT_EQ(found[0].Text(), "last");
            EXPECT_EQ(found[1].Serialize(), ParseOrFail(value).Serialize());
            EXPECT_EQ(document.Children().size(), 3u);
        }
    }
}

// Long lists, which the tree indexes near the top, read as short ones do: stepped over to a later
// member (of the same name too), counted, and walked; so do lists too deep for the index.
TEST(JsonTreeLookup, LongListsReadAsShortOnesDo) {
    std::string list = "[";
    for (int i = 0; i < 1000; ++i) list += std::string(i ? "," : "") + R"({"k":"a,]"})";
    list += "]";
    const JsonTree document = ParseOrFail(R"({"keys":)" + list + R"(,"z":1})");
    EXPECT_EQ(document.Lookup({"z"}).Number(), 1.0);
    const JsonTree keys = document.Lookup({"keys"});
    EXPECT_EQ(keys.ElementCount(), 1000u);
    EXPECT_EQ(keys.TextSize(), list.size());
    EXPECT_EQ(keys.Children().size(), 1000u);
    EXPECT_EQ(keys.Children().back().Lookup({"k"}).Text(), "a,]");
    EXPECT_EQ(ParseOrFail(R"({"keys":)" + list + R"(,"keys":[1,2]})").Lookup({"keys"}).Serialize(),
              "[1,2]");
    EXPECT_EQ(ParseOrFail(R"({"a":{"b":{"c":)" + list + "}}}").Path("a.b.c").ElementCount(), 1000u);

    for (const auto& [text, count] : std::vector<std::pair<std::string, std::size_t>>{
             {"[1,[2,3],{}]", 3}, {"[]", 0}, {"{\"a\":1}", 0}, {"\"[1]\"", 0}}) {
        EXPECT_EQ(ParseOrFail(text).ElementCount(), count) << text;
    }
    EXPECT_EQ(JsonTree().ElementCount(), 0u);
}

TEST(JsonTreeSerialize, CompactWithMembersInByteOrder) {
    JsonTree body = JsonTree::NewObject();
    body.Set("b", "2");
    body.Set("a", "1");
    body.Set("\xC3\xA9", "e-acute sorts after every ASCII name");
    body.Set("B", "upper case sorts first");
    body.Set("settings", std::map<std::string, std::string>{{"z", "last"}, {"y", "first"}});
    // Setting a name again overwrites its value, so a appears once in the output.
    body.Set("a", "replaced");
    EXPECT_EQ(
        R"({"B":"upper case sorts first","a":"replaced","b":"2","settings":{"y":"first","z":"last"},)"
        "\"\xC3\xA9\":\"e-acute sorts after every ASCII name\"}",
        body.Serialize());
}

TEST(JsonTreeSerialize, EscapesHtmlCharactersAndSeparatorsAndReplacesInvalidUtf8) {
    JsonTree body = JsonTree::NewObject();
    body.Set("<&>", "a<b>&c\xE2\x80\xA8line\xE2\x80\xA9para \"q\" \\ \n\x01 bad:\xFF end");
    EXPECT_EQ(
        R"({"\u003c\u0026\u003e":"a\u003cb\u003e\u0026c\u2028line\u2029para \"q\" \\ \n\u0001 bad:)"
        "\xEF\xBF\xBD end\"}",
        body.Serialize());
}

// Whole numbers come out without a decimal point although they are held as doubles, and the
// members are put in order: b is read first and written last.
TEST(JsonTreeSerialize, ParsedValuesRoundTripAndNoValueGivesEmptyObject) {
    EXPECT_EQ(
        R"({"a":[1,2.5,-3,true,null,"x"],"b":{}})",
        ParseOrFail(R"( { "b" : { } , "a" : [ 1 , 2.5 , -3 , true , null , "x" ] } )").Serialize());
    EXPECT_EQ("{}", JsonTree().Serialize());
    EXPECT_EQ("{}", JsonTree::NewObject().Serialize());
}

// The elements of keys differ in kind on purpose, so that a lookup through the array meets objects
// with the key, objects without it, a null and a text.
const char* const kDocument = R"({
    "user": {"email": "a@b.c", "name": null},
    "keys": [{"key": "k1", "tags": ["x"]}, {"key": "k2"}, {"other": 1}, null, "text"],
    "count": 3.9,
    "empty": []
})";

// A key that meets an array is tried on each element, and the values found are gathered into a new
// array: keys, key gives ["k1","k2"] and skips the other three elements. What is gathered is not
// flattened, so the single tags array comes back as [["x"]]. If nothing is found the result is no
// value, not an empty array.
TEST(JsonTreeLookup, WalksMembersAndGathersOverArrays) {
    const JsonTree document = ParseOrFail(kDocument);
    const struct {
        std::vector<std::string_view> keys;
        std::string expected;
    } cases[] = {
        {{"user", "email"}, R"("a@b.c")"},
        {{"user", "name"}, "none"},  // null reads as missing
        {{"user", "missing"}, "none"},
        {{"user", "email", "deeper"}, "none"},
        {{"keys", "key"}, R"(["k1","k2"])"},
        {{"keys", "tags"}, R"([["x"]])"},
        {{"keys", "nothing"}, "none"},
        {{"keys"}, R"([{"key":"k1","tags":["x"]},{"key":"k2"},{"other":1},null,"text"])"},
        {{"count", "x"}, "none"},
        {{"empty", "a"}, "none"},
        {{"absent"}, "none"},
    };
    for (const auto& [keys, expected] : cases) {
        EXPECT_EQ(expected, Shown(document.Lookup(keys))) << "keys[0]=" << keys.front();
        // Exists has to agree with Lookup, also in counting a null member as absent.
        EXPECT_EQ(expected != "none", document.Exists(keys)) << "keys[0]=" << keys.front();
    }
    // With no keys the lookup stays where it is and gives the whole document.
    EXPECT_EQ(document.Serialize(), document.Lookup({}).Serialize());
    EXPECT_EQ("none", Shown(JsonTree().Lookup({"a"})));
}

TEST(JsonTreeLookup, DottedPathIsAListOfKeys) {
    const JsonTree document = ParseOrFail(kDocument);
    EXPECT_EQ(R"("a@b.c")", Shown(document.Path("user.email")));
    EXPECT_EQ(R"(["k1","k2"])", Shown(document.Path("keys.key")));
    // The part after the last dot is an empty key, which no member here has. An empty path
    // likewise is one empty key and finds nothing, unlike the empty list of keys above, which
    // gives the document.
    EXPECT_EQ("none", Shown(document.Path("user.")));
    EXPECT_EQ("none", Shown(document.Path("")));
}

TEST(JsonTreeChildren, ArraysInOrderObjectsByNameOthersNone) {
    const JsonTree document = ParseOrFail(R"({"list":[3,"x",null],"map":{"b":2,"a":1},"n":5})");

    std::vector<std::string> elements;
    for (const JsonTree& child : document.Lookup({"list"}).Children())
        elements.push_back(child.Serialize());
    // A null element keeps its place among the children, although a lookup treats null as missing.
    EXPECT_EQ((std::vector<std::string>{"3", R"("x")", "null"}), elements);

    std::vector<std::string> values;
    for (const JsonTree& child : document.Lookup({"map"}).Children())
        values.push_back(child.Serialize());
    // Sorted before comparing, so the test does not depend on the order in which an object gives
    // its children.
    std::sort(values.begin(), values.end());
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), values);

    const std::map<std::string, JsonTree> members = document.Lookup({"map"}).ChildrenMap();
    ASSERT_EQ(2u, members.size());
    EXPECT_EQ(1.0, members.at("a").Number());
    EXPECT_EQ(2.0, members.at("b").Number());

    EXPECT_TRUE(document.Lookup({"n"}).Children().empty());
    EXPECT_TRUE(document.Lookup({"list"}).ChildrenMap().empty());
    EXPECT_TRUE(JsonTree().Children().empty());
    EXPECT_TRUE(JsonTree().ChildrenMap().empty());
}

// A reader of the wrong kind gives an empty optional instead of converting. Null and a missing
// member both have nothing to read and are told apart by kind() alone.
TEST(JsonTreeLeaf, ReadsOnlyTheKindItHolds) {
    const JsonTree document = ParseOrFail(R"({"t":"x","n":7,"b":false,"z":null,"a":[],"o":{}})");
    const struct {
        const char* key;
        JsonTree::Kind kind;
        bool text, number, boolean;
    } cases[] = {
        {"t", JsonTree::Kind::Text, true, false, false},
        {"n", JsonTree::Kind::Number, false, true, false},
        {"b", JsonTree::Kind::Boolean, false, false, true},
        {"z", JsonTree::Kind::Null, false, false, false},
        {"a", JsonTree::Kind::Array, false, false, false},
        {"o", JsonTree::Kind::Object, false, false, false},
        {"missing", JsonTree::Kind::None, false, false, false},
    };
    for (const auto& [key, kind, text, number, boolean] : cases) {
        const JsonTree leaf = document.Lookup({key});
        EXPECT_EQ(kind, leaf.kind()) << key;
        EXPECT_EQ(text, leaf.Text().has_value()) << key;
        EXPECT_EQ(number, leaf.Number().has_value()) << key;
        EXPECT_EQ(number, leaf.Integer().has_value()) << key;
        EXPECT_EQ(boolean, leaf.Boolean().has_value()) << key;
    }
    EXPECT_EQ("x", document.Lookup({"t"}).Text());
    EXPECT_EQ(7.0, document.Lookup({"n"}).Number());
    // An empty optional is unequal to false, so this holds only if a false was really read.
    EXPECT_EQ(false, document.Lookup({"b"}).Boolean());
}

TEST(JsonTreeLeaf, IntegerTruncatesTowardZeroAndClamps) {
    using Limits = std::numeric_limits<std::int64_t>;
    // 9007199254740993 is 2^53 + 1, which no double can hold, so it rounds to the even neighbour
    // below. The largest 64-bit integer rounds up to 2^63, one beyond the range, and has to be
    // clamped, since converting such a double directly is undefined in C++.
    const struct {
        std::string number;
        std::int64_t expected;
    } cases[] = {
        {"3.9", 3},
        {"-3.9", -3},
        {"-0.5", 0},
        {"1700000000", 1700000000},
        {"9007199254740993", 9007199254740992},  // read as a double first
        {"9223372036854775807", Limits::max()},  // 2^63 as a double
        {"-9223372036854775808", Limits::min()},
        {"1e300", Limits::max()},
        {"-1e300", Limits::min()},
    };
    for (const auto& [number, expected] : cases) {
        EXPECT_EQ(expected, ParseOrFail(number).Integer()) << number;
    }
}

}  // namespace
}  // namespace tuvo
