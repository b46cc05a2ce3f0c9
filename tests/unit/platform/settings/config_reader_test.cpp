/*
 * Checks how JSON, TOML, YAML, HCL and properties text becomes one flat map from lower-cased
 * member name to text, and how a config file is found and read. The syntax tests are tables of
 * rows that go through one helper into ParseConfigText, where a refused text (nullopt) and a text
 * without members (an empty map) are different results. Float text is checked by a round trip
 * through ParseDouble. The file tests build their own files in a scratch directory and then call
 * FindConfigFile or ReadConfigFile on them.
 */
#include "platform/settings/config_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "platform/core/decimal.hpp"
#include "platform/settings/config_members.hpp"
#include "support/scratch.hpp"

namespace tuvo {
namespace {

using Members = std::map<std::string, std::string>;

// The extension is written without its dot and in the letter case to be tested. An empty map in
// expected means that the text parsed and held no members.
struct ParseCase {
    std::string extension;
    std::string text;
    std::optional<Members> expected;  // nullopt: the text does not parse
};

// Compares whole maps, so a member too many fails a row just as a missing one does. EXPECT rather
// than ASSERT lets the remaining rows run after a failure.
void ExpectParses(const std::vector<ParseCase>& cases) {
    for (const auto& c : cases) {
        // The trace is cut to 80 bytes because some rows hold several hundred thousand.
        SCOPED_TRACE(c.extension + ": " + c.text.substr(0, 80));
        EXPECT_EQ(ParseConfigText(c.text, c.extension), c.expected);
    }
}

// Builds the deeply nested and very long inputs: Repeat("a.", 3) gives "a.a.a.". The exact size is
// reserved first, so appending never reallocates.
std::string Repeat(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(ConfigReader, EveryFormatGivesTopLevelMembersAsFoldedText) {
    // Lists and nested objects stay in the map under their name with empty text, so a caller can
    // see that they were given but not what they hold.
    const Members expected{{"company", "acme"}, {"count", "12"}, {"ratio", "0.5"},
                           {"flag", "true"},    {"list", ""},    {"nested", ""}};
    // The yml row writes ".5" and "yes" yet expects "0.5" and "true": scalars are typed first and
    // then turned into text, so the spelling in the file does not survive.
    ExpectParses({
        {"json",
         R"({"Company":"acme","COUNT":12,"ratio":0.5,"flag":true,"list":[1,[2]],"nested":{"a":{"b":1}}})",
         expected},
        {"toml",
         "Company = 'acme'\nCOUNT = 12\nratio = 0.5\nflag = true\nlist = [1, 2]\n[nested]\na = 1\n",
         expected},
        {"yaml",
         "Company: acme\nCOUNT: 12\nratio: 0.5\nflag: true\nlist: [1, 2]\nnested:\n  a: 1\n",
         expected},
        {"yml", "Company: acme\nCOUNT: 12\nratio: .5\nflag: yes\nlist:\n- 1\nnested: {a: 1}\n",
         expected},
        {"hcl",
         "Company = \"acme\"\nCOUNT = 12\nratio = 0.5\nflag = true\nlist = [1, [2]]\nnested { a = "
         "1 }\n",
         expected},
        {"properties", "Company=acme\nCOUNT=12\n", Members{{"company", "acme"}, {"count", "12"}}},
        {"props", "Company=acme\n", Members{{"company", "acme"}}},
        {"prop", "Company=acme\n", Members{{"company", "acme"}}},
    });
}

// Null and an empty string both read as "", so the map cannot tell them apart. Names are folded
// before they are stored, which makes "key" and "KEY" one member, and the one further down
// replaces the earlier one. TOML has no row here: it has no null, and it refuses an exact repeat
// of a key.
TEST(ConfigReader, NullMembersReadAsEmptyAndLaterDuplicatesWin) {
    ExpectParses({
        {"json", R"({"company":null,"key":"a","KEY":"b"})", Members{{"company", ""}, {"key", "b"}}},
        {"yaml", "company:\nkey: ~\nsecret: null\n",
         Members{{"company", ""}, {"key", ""}, {"secret", ""}}},
        {"hcl", "company = null\nkey = \"a\"\nKey = \"b\"\n",
         Members{{"company", ""}, {"key", "b"}}},
        {"properties", "key=a\nKEY=b\n", Members{{"key", "b"}}},
    });
}

// Integers past 64 bits keep all their digits in JSON and HCL, while TOML refuses the whole text.
// Other spellings are worked out: 0x1F is 1 * 16 + 15 = 31, and 1_234.5e+2 is 123450. A fraction
// of zero is dropped, so 1.0 gives "1", but the sign of a float zero is kept, so -0.0 gives "-0".
TEST(ConfigReader, NumbersKeepTheirValueWithoutOverflow) {
    ExpectParses({
        {"json",
         R"({"a":-9223372036854775808,"b":18446744073709551615,"c":123456789012345678901234567890,"d":1e21,"e":1.0,"f":-0.25})",
         Members{{"a", "-9223372036854775808"},
                 {"b", "18446744073709551615"},
                 {"c", "123456789012345678901234567890"},
                 {"d", "1000000000000000000000"},
                 {"e", "1"},
                 {"f", "-0.25"}}},
        {"toml", "a = -9223372036854775808\nb = 0x1F\nc = 1e21\nd = inf\ne = 1_000\n",
         Members{{"a", "-9223372036854775808"},
                 {"b", "31"},
                 {"c", "1000000000000000000000"},
                 {"d", "inf"},
                 {"e", "1000"}}},
        {"hcl", "a = -9223372036854775808\nb = 99999999999999999999\nc = 1.5e3\nd = -7\n",
         Members{{"a", "-9223372036854775808"},
                 {"b", "99999999999999999999"},
                 {"c", "1500"},
                 {"d", "-7"}}},
        // Floats read as their shortest digits, not the exact binary value, and never with an
        // exponent.
        {"json", R"({"a":6.02e+23,"b":1.5,"c":1e-7,"d":-2.5E-3,"e":0.1,"f":-0.0})",
         Members{{"a", "602000000000000000000000"},
                 {"b", "1.5"},
                 {"c", "0.0000001"},
                 {"d", "-0.0025"},
                 {"e", "0.1"},
                 {"f", "-0"}}},
        {"toml", "a = 6.02e23\nb = 1e-7\nc = 123.456\n",
         Members{{"a", "602000000000000000000000"}, {"b", "0.0000001"}, {"c", "123.456"}}},
        {"hcl", "a = 6.02e+23\nb = 1e-7\n",
         Members{{"a", "602000000000000000000000"}, {"b", "0.0000001"}}},
        {"yaml", "a: 6.02e+23\nb: 1.0e-7\nc: 1_234.5e+2\n",
         Members{{"a", "602000000000000000000000"}, {"b", "0.0000001"}, {"c", "123450"}}},
        {"toml", "a = 9223372036854775808\n", std::nullopt},  // TOML integers are 64-bit
        {"toml", "when = 1979-05-27T07:32:00Z\nday = 1979-05-27\nat = 07:32:00\n",
         Members{{"when", "1979-05-27T07:32:00Z"}, {"day", "1979-05-27"}, {"at", "07:32:00"}}},
    });
}

// Any double, from the smallest subnormal to the largest, reads back from its text as itself.
TEST(ConfigReader, FloatTextReadsBackAsTheSameDouble) {
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(20240611);
    // The edges of the format come first: the smallest subnormal, the smallest normal and the
    // largest finite double. Then follow a value that needs 17 digits and one that binary holds
    // exactly.
    std::vector<double> values = {5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                                  0.30000000000000004, 123456789.125};
    for (int i = 0; i < 20000; ++i) {
        // Random bits rather than random values spread the exponents evenly, so tiny numbers turn
        // up as often as huge ones. About one pattern in 2048 is an infinity or a NaN, which has
        // no digits to read back, and is left out.
        const double value = std::bit_cast<double>(random());
        if (std::isfinite(value)) values.push_back(value);
    }
    for (const double value : values) {
        const std::string text = FloatText(value);
        SCOPED_TRACE(text);
        // No "e" may appear, even for 5e-324, whose text therefore has more than 300 digits after
        // the point.
        ASSERT_EQ(text.find_first_not_of("-0123456789."), std::string::npos);
        double back = 0;
        const auto [end, error] = ParseDouble(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(error, std::errc{});
        // A parse that stops early also reports no error, so the end position has to be checked as
        // well.
        ASSERT_EQ(end, text.data() + text.size());
        // Comparing the bits tells -0.0 from 0.0, which == would take as equal.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value));
    }
}

// An unquoted YAML scalar reads as YAML 1.1 types it; quoted and block scalars stay text.
TEST(ConfigReader, YamlResolvesPlainScalarsAsYaml11) {
    // A leading 0 means octal: 0123 is 64 + 16 + 3 = 83, while 08 has a digit that octal lacks and
    // stays text. Colons mean base 60: 1:20 is 60 + 20 = 80 and 190:20:30 is 684000 + 1200 + 30 =
    // 685230, but 1:60 stays text because a later group must be below 60. A float needs a point,
    // and its exponent a sign, so 1e5 is text and 1.5e+3 is 1500. Integer -0 loses its sign,
    // unlike a float.
    const std::pair<std::string, std::string> cases[] = {
        {"acme", "acme"},
        {"0123", "83"},
        {"yes", "true"},
        {"Off", "false"},
        {"y", "true"},
        {"N", "false"},
        {"1_000", "1000"},
        {"0x1F", "31"},
        {"-0b101", "-5"},
        {"+12", "12"},
        {"-0", "0"},
        {"0_7", "7"},
        {"1:20", "80"},
        {"190:20:30", "685230"},
        {".5", "0.5"},
        {"-1_000.25", "-1000.25"},
        {"1.5e+3", "1500"},
        {"1.0", "1"},
        {"1:20.5", "80.5"},
        {"0.0000001", "0.0000001"},
        {".inf", "inf"},
        {"-.INF", "-inf"},
        {".NaN", "nan"},
        {"~", ""},
        {"NULL", ""},
        {"", ""},
        {"<<", "<<"},
        // YAML 1.1 reads these as text.
        {"08", "08"},
        {"1e5", "1e5"},
        {"0o17", "0o17"},
        {"1:60", "1:60"},
        {".", "."},
        {"+.nan", "+.nan"},
        {"2024-01-02", "2024-01-02"},
        // Numbers that no 64-bit value holds are kept as written.
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775808", "9223372036854775808"},
        {"0x1_0000_0000_0000_0000", "0x1_0000_0000_0000_0000"},
        {"1.0e+400", "1.0e+400"},
        // Quoted, tagged and block scalars are text.
        {"'0123'", "0123"},
        {"\"yes\"", "yes"},
        {"!!str 12", "12"},
        {"|\n  0x1F", "0x1F\n"},
    };
    for (const auto& [written, reads] : cases) {
        SCOPED_TRACE(written);
        // The scalar is set into a one-member document. The block scalar row brings its own line
        // break and indentation, and the newline added here is the one left at the end of its
        // value.
        const auto members = ParseConfigText("company: " + written + "\n", "yaml");
        // ASSERT stops the test here, since the next line reads through the optional.
        ASSERT_TRUE(members.has_value());
        EXPECT_EQ(members->at("company"), reads);
    }
}

TEST(ConfigReader, PropertiesSyntax) {
    ExpectParses({
        {"properties", "a=1\nb: 2\nc 3\nd\t=\t4\n",
         Members{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}},
        {"properties", "# comment\n! also\n\n   \nkey = value  \n", Members{{"key", "value  "}}},
        {"properties", "long = first \\\n     second \\\n third\n",
         Members{{"long", "first second third"}}},
        {"properties", "even = ends in one backslash\\\\\nnext = x\n",
         Members{{"even", "ends in one backslash\\"}, {"next", "x"}}},
        {"properties", "a\\=b\\ c = d\n", Members{{"a=b c", "d"}}},
        {"properties", "esc = \\t\\n\\r\\f\\q\\u00e9\\ud83d\\ude00\n",
         Members{{"esc", "\t\n\r\fqé😀"}}},
        {"properties", "lone = \\ud83d!\n", Members{{"lone", "\xEF\xBF\xBD!"}}},
        {"properties", "crlf=1\r\nmac=2\rlast=3",
         Members{{"crlf", "1"}, {"mac", "2"}, {"last", "3"}}},
        {"properties", "# not continued \\\nkey=v\n", Members{{"key", "v"}}},
        {"properties", "empty=\nalone\n", Members{{"empty", ""}, {"alone", ""}}},
        {"properties", "bad = \\u12G4\n", std::nullopt},
        {"properties", "short = \\u12", std::nullopt},
    });
}

// A block reads like a nested object: its name stays with empty text, and its labels and contents
// are dropped. "${x}" is not evaluated and stays as written. "<<-" removes the indentation the
// lines share, so lines indented by 4 and 6 come out with 0 and 2. Any error refuses the whole
// text, members read before it included.
TEST(ConfigReader, HclSyntax) {
    ExpectParses({
        {"hcl", "# hash\n// slashes\n/* block\n comment */ company = \"acme\" // trailing\n",
         Members{{"company", "acme"}}},
        {"hcl", R"(s = "q\"b\\s\tt\u00e9\U0001F600 ${x}")", Members{{"s", "q\"b\\s\tté😀 ${x}"}}},
        {"hcl",
         "service \"web\" \"x\" {\n  port = 80\n  inner { a = [1, {b = 2}] }\n}\nafter = 1\n",
         Members{{"service", ""}, {"after", "1"}}},
        {"hcl", "obj = { a = 1, \"b\" : 2 }\nlist = [\"x\", 1, true,]\n",
         Members{{"obj", ""}, {"list", ""}}},
        {"hcl", "text = <<EOT\nline one\n  line two\nEOT\n",
         Members{{"text", "line one\n  line two\n"}}},
        {"hcl", "text = <<-EOT\n    a\n      b\n    EOT\n", Members{{"text", "a\n  b\n"}}},
        {"hcl", "", Members{}},
        {"hcl", "company = acme\n",
         std::nullopt},  // a bare word is an expression we do not evaluate
        {"hcl", "company = \"open\n\"", std::nullopt},
        {"hcl", "list = [1, 2\n", std::nullopt},
        {"hcl", "a = 1 /* open", std::nullopt},
        {"hcl", "text = <<EOT\nno end\n", std::nullopt},
        {"hcl", "a = \"\\z\"", std::nullopt},
        {"hcl", "= 1", std::nullopt},
        {"hcl", "a = 1 }", std::nullopt},
    });
}

// The top level has to be an object or mapping, so a valid JSON array or string and a YAML list or
// bare scalar are refused. YAML with only a comment counts as empty and gives no members, whereas
// empty JSON is not valid JSON. Extensions match in lower case only.
TEST(ConfigReader, TextThatDoesNotParseGivesNothing) {
    ExpectParses({
        {"json", "", std::nullopt},
        {"json", "[1, 2]", std::nullopt},
        {"json", "\"text\"", std::nullopt},
        {"json", "{\"a\": 1", std::nullopt},
        {"json", "{\"a\": 1} trailing", std::nullopt},
        {"json", "{\"a\": \"\xff\"}", std::nullopt},
        {"toml", "company = ", std::nullopt},
        {"toml", "a = 1\na = 2\n", std::nullopt},
        {"yaml", "company: [unclosed\n", std::nullopt},
        {"yaml", "a: b: c\n", std::nullopt},
        {"yaml", "- a\n- b\n", std::nullopt},
        {"yaml", "just text\n", std::nullopt},
        {"yaml", "company: acme", Members{{"company", "acme"}}},
        {"yaml", "# only a comment\n", Members{}},
        {"YAML", "company: acme\n", std::nullopt},
        {"Json", "{}", std::nullopt},
        {"txt", "company=acme\n", std::nullopt},
        {"", "company: acme\n", std::nullopt},
    });
}

// Empty, binary, invalid UTF-8 and deeply nested input ends in a result, never in a crash.
TEST(ConfigReader, BadInputNeverCrashes) {
    std::string binary;
    // 7919 is odd, so each run of 256 steps goes through every byte value once, starting with NUL;
    // the text holds all of them 16 times.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) % 256);
    // 0xC3 opens a two-byte character that "(" cannot complete, and 0xFF and 0xFE never occur in
    // UTF-8. TOML refuses such text, but HCL and properties pass the bytes through, so a value
    // from them need not be valid UTF-8.
    const std::string invalidUtf8 = "company: \xc3\x28\xff\xfe\n";
    // At this depth a parser that calls itself once per level could run out of stack.
    const std::size_t deep = 100000;
    // JSON reads a member nested this deeply and gives it empty text; its bare array fails only
    // because the top level is no object. YAML, TOML and HCL refuse the depth. The TOML rows with
    // deep / 10 open 10,000 braces, but each of their keys has six or nine parts that open tables
    // too, so a depth limit must count key parts and not just brackets.
    ExpectParses({
        {"json", binary, std::nullopt},
        {"toml", binary, std::nullopt},
        {"yaml", binary, std::nullopt},
        {"hcl", binary, std::nullopt},
        {"toml", "", Members{}},
        {"yaml", "", Members{}},
        {"properties", "", Members{}},
        {"toml", invalidUtf8, std::nullopt},
        {"hcl", "company = \"\xc3\x28\xff\"", Members{{"company", "\xc3\x28\xff"}}},
        {"properties", invalidUtf8, Members{{"company", "\xc3\x28\xff\xfe"}}},
        {"json", Repeat("[", deep) + Repeat("]", deep), std::nullopt},
        {"json", "{\"a\":" + Repeat("[", deep) + Repeat("]", deep) + "}", Members{{"a", ""}}},
        {"json", "{\"a\":" + Repeat("{\"b\":", deep) + "1" + Repeat("}", deep) + "}",
         Members{{"a", ""}}},
        {"yaml", "a: " + Repeat("[", deep) + Repeat("]", deep), std::nullopt},
        {"yaml", "a: " + Repeat("{b: ", deep) + "1" + Repeat("}", deep), std::nullopt},
        {"yaml", "a:\n  " + Repeat("- ", deep) + "x\n", std::nullopt},
        {"toml", Repeat("a.", deep) + "a = 1\n", std::nullopt},
        {"toml", "[" + Repeat("a.", deep) + "a]\n", std::nullopt},
        {"toml", "a = " + Repeat("{b.b.b.b.b.b = ", deep / 10) + "1" + Repeat("}", deep / 10),
         std::nullopt},
        {"toml", "x = [\n" + Repeat("{c.c.c.c.c.c.c.c.c = [\n", deep / 10), std::nullopt},
        {"toml", "a = " + Repeat("[", deep) + Repeat("]", deep), std::nullopt},
        {"hcl", "a = " + Repeat("[", deep) + Repeat("]", deep), std::nullopt},
        {"hcl", Repeat("a { ", deep) + Repeat("}", deep), std::nullopt},
    });
}

// Fuzzing finds: damaged TOML that toml++ asserts on (a header without a key, a date-time with no
// time after "T") must be refused like any other bad file; brackets in values, strings and
// comments must still read, and so must a non-ASCII character after a line-ending backslash.
TEST(ConfigReader, DamagedTomlIsRefusedNotAborted) {
    // In the long row that parses, the newline right after the opening quotes is not part of s,
    // and x is missing from the result because it belongs to the table opened by the "t" header
    // above it. A backslash at a line end swallows the blanks that follow, here U+3000 too, while
    // "é" is kept. The literal with \x17 is split because the 9 after it would otherwise be read
    // as part of the escape.
    ExpectParses({
        {"toml", "[[[a]]]\n", std::nullopt},
        {"toml", "company = 'acme'\n[\n", std::nullopt},
        {"toml", "[[\n", std::nullopt},
        {"toml", "  [ #a\n", std::nullopt},
        {"toml", "[[ =]]\n", std::nullopt},
        {"toml",
         "[[[[[when = 1979-05-2\x17"
         "9-[y = 1979-05-27 (\n",
         std::nullopt},
        {"toml", "when = 1979-05-27Ttrue2:00Z\nday\n", std::nullopt},
        {"toml", "when = 1979-05-27T\n", std::nullopt},
        {"toml",
         "company = 'acme'\ns = \"\"\"\n[[[x\"\"\"\n# [[[c]]]\n[ 'a'.b ]\n[[\t\"t\" ]]\n"
         "x = [\n[1],\n]\n",
         Members{{"company", "acme"}, {"s", "[[[x"}, {"a", ""}, {"t", ""}}},
        {"toml", "s = \"\"\"a\\\n  \xc3\xa9t\"\"\"\nt = \"\"\"b\\\n  \xe3\x80\x80u\"\"\"\n",
         Members{{"s", "a\xc3\xa9t"}, {"t", "bu"}}},
        {"toml", "a = 1\xc3\xa9\n", std::nullopt},
    });
}

// Limits on key depth must leave room for 101 parts, and must count only dots in keys: 5,000 of
// them in a string or a comment are harmless. The long b key stands below the header and so is no
// top-level member.
TEST(ConfigReader, DeepButReasonableTomlKeysStillRead) {
    ExpectParses({
        {"toml", "company = 'acme'\n[" + Repeat("a.", 100) + "a]\n" + Repeat("b.", 100) + "b = 1\n",
         Members{{"company", "acme"}, {"a", ""}}},
        {"toml", "url = \"" + Repeat("x.", 5000) + "\"\n# " + Repeat(".", 5000) + "\n",
         Members{{"url", Repeat("x.", 5000)}}},
    });
}

TEST(ConfigReader, FindsTheFirstExtensionInSearchOrder) {
    testing::ScratchDirectory home;
    EXPECT_EQ(FindConfigFile(home.Path(), ".tuvo-io"), std::nullopt);
    // The names run from the last in search order to the first, so each new file outranks those
    // already there and must be the one found.
    for (const char* name : {".tuvo-io.hcl", ".tuvo-io.yml", ".tuvo-io.yaml", ".tuvo-io.toml"}) {
        testing::WriteText(home / name, "");
        // A trailing slash on the directory must not change the path found.
        EXPECT_EQ(FindConfigFile(home.Path() + "/", ".tuvo-io"), home / name);
    }
    // Only files count: a directory under an earlier name is passed over.
    std::filesystem::remove(home / ".tuvo-io.toml");
    std::filesystem::create_directory(home / ".tuvo-io.toml");
    EXPECT_EQ(FindConfigFile(home.Path(), ".tuvo-io"), home / ".tuvo-io.yaml");
}

TEST(ConfigReader, ReadsAFileByItsExtension) {
    testing::ScratchDirectory dir;
    testing::WriteText(dir / "settings.json", R"({"company":"acme"})");
    // Where file names ignore letter case this overwrites settings.json, which does no harm as the
    // text is the same. The extension that counts is the one in the path passed in.
    testing::WriteText(dir / "settings.JSON", R"({"company":"acme"})");
    testing::WriteText(dir / "settings", R"({"company":"acme"})");
    // A value of 1,048,576 bytes has to come back whole, so a cap on the file size must lie above
    // that.
    testing::WriteText(dir / "big.yaml", "company: " + std::string(1 << 20, 'x') + "\n");
    std::filesystem::create_directory(dir / "folder.yaml");

    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(ReadConfigFile(dir / "settings.json"), (Members{{"company", "acme"}}));
    EXPECT_EQ(ReadConfigFile(dir / "big.yaml"), (Members{{"company", std::string(1 << 20, 'x')}}));
    // In turn: an extension in the wrong case, none at all, no such file, and a directory.
    for (const char* unreadable : {"settings.JSON", "settings", "missing.yaml", "folder.yaml"}) {
        SCOPED_TRACE(unreadable);
        EXPECT_EQ(ReadConfigFile(dir / unreadable), std::nullopt);
    }
}

}  // namespace
}  // namespace tuvo
