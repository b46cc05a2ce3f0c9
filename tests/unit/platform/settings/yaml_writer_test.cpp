/*
 * Checks that text written as YAML by YamlMapping comes back unchanged through ParseConfigText,
 * and that YamlScalar picks the expected style for each kind of text. The first test proves only
 * that writer and reader agree, whatever the style; the second pins the exact characters written.
 * A change to how the reader types plain scalars therefore has to be matched in the writer, or
 * values such as "0123" would return as other text.
 */
#include "platform/settings/yaml_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/settings/config_reader.hpp"
#include "support/scratch.hpp"

namespace tuvo {
namespace {

using namespace std::string_literals;

// Built once on first use and kept until the program ends, so the returned reference stays valid.
// The value with a zero byte needs the s suffix: as a plain literal it would end at that byte.
const std::vector<std::string>& TrickyValues() {
    static const std::vector<std::string> values = {
        // YAML 1.1 booleans, nulls and the merge key
        "y",
        "Y",
        "yes",
        "Yes",
        "YES",
        "n",
        "N",
        "no",
        "No",
        "NO",
        "true",
        "True",
        "TRUE",
        "false",
        "False",
        "FALSE",
        "on",
        "On",
        "ON",
        "off",
        "Off",
        "OFF",
        "~",
        "null",
        "Null",
        "NULL",
        "",
        "<<",
        "=",
        // numbers in every form
        "0",
        "-0",
        "+1",
        "2024",
        "0123",
        "08",
        "0x1F",
        "0b101",
        "0o17",
        "1_000",
        "1:20",
        "1:20.5",
        ".5",
        "1.",
        "1e5",
        "1E5",
        "1e-3",
        "1.5e+3",
        "-1.5",
        ".inf",
        "-.Inf",
        "+.INF",
        ".NaN",
        ".",
        "123456789012345678901234567890",
        "1.0e+400",
        "2024-01-02",
        // blanks at the ends and inside
        " x",
        "x ",
        " ",
        "  ",
        "\t",
        "x\t",
        "\tx",
        "a\tb",
        "a  b",
        // indicator characters
        "- x",
        "-",
        "-x",
        "? x",
        "?",
        "?x",
        ": x",
        ":",
        ":x",
        "a: b",
        "a:",
        "a:b",
        "#",
        "#x",
        "x #y",
        "x#y",
        "&a",
        "*a",
        "!x",
        "!!str",
        "|",
        ">",
        "%x",
        "@x",
        "`x",
        "[x]",
        "{x}",
        ",x",
        "x,y",
        "x]",
        "---",
        "...",
        "--- x",
        "http://x.y/z?a=b#c",
        // quotes and backslashes
        "'",
        "\"",
        "it's",
        "'q'",
        "\"q\"",
        "a\"b",
        "\\",
        "a\\b",
        "\\n",
        "''",
        "\"\"",
        // line feeds
        "\n",
        "\n\n",
        "a\n",
        "a\nb",
        "a\n\n",
        "a\n\nb",
        "\na",
        " a\nb",
        "\n  a",
        "a\n b\n",
        "a \nb ",
        "a\n  ",
        "  \n",
        " \n \n",
        "a\n\tb",
        "\ta\nb",
        "- a\n- b",
        "a: b\nc: d",
        "#x\n#y",
        "\"\n'",
        "x\n---\ny",
        "x\n...\n",
        "|\n>",
        "a\n\n\n",
        "a\n \nb",
        "a\n\t\nb",
        "a\n\t",
        "a\n \n\n",
        // carriage returns and other control characters
        "\r",
        "a\rb",
        "a\r\nb",
        "\x01",
        "\x7f",
        "\x1b[0m",
        "a\0b"s,
        "\x08\x0b\x0c",
        "a\x01\nb",
        // non-ASCII
        "é",
        "日本語",
        "😀",
        "\u00a0",
        "a\u00a0",
        "\u0085",
        "\u2028",
        "\u2029",
        "\ufeff",
        "\u00e9\n\u00e9",
        // long values
        std::string(5000, 'x'),
        "x" + std::string(3000, ' ') + "y",
    };
    return values;
}

// After a refused text it returns an empty map instead of throwing, so the caller's comparison
// fails too and the remaining values are still tried.
std::map<std::string, std::string> ReadBack(const std::string& yaml) {
    const auto members = ParseConfigText(yaml, "yaml");
    EXPECT_TRUE(members.has_value()) << yaml;
    return members.value_or(std::map<std::string, std::string>{});
}

// Writing a value and reading the file back gives the same text, whatever the value.
TEST(YamlWriter, EveryValueReadsBackAsTheSameText) {
    for (const std::string& value : TrickyValues()) {
        SCOPED_TRACE("value: \"" + value + "\"");
        // The value is written alone, behind a letter and before one. That moves its first
        // character away from the start and its last away from the end, where blanks, indicators
        // and line feeds are treated differently.
        const std::string yaml =
            YamlMapping({{"company", value}, {"key", "k" + value}, {"secret", value + "s"}});
        SCOPED_TRACE("file:\n" + yaml);
        const auto members = ReadBack(yaml);
        EXPECT_EQ(members, (std::map<std::string, std::string>{
                               {"company", value}, {"key", "k" + value}, {"secret", value + "s"}}));
        // Text without a line feed must stay on one line however long it is, so three members give
        // exactly three line feeds, even with 5000 characters.
        if (value.find('\n') == std::string::npos) {
            EXPECT_EQ(std::count(yaml.begin(), yaml.end(), '\n'), 3);
        }
    }
}

TEST(YamlWriter, ChoosesTheStyleAYaml11WriterWould) {
    // Text stays plain where it reads back as itself. Double quotes go to empty text, to what
    // would read as another type, and to characters that need an escape, even across lines; single
    // quotes go to outer blanks and indicators. Other text with line feeds becomes a block: |- for
    // no line feed at the end, | for one, |+ for more. When the first line with text starts with a
    // blank, the indentation is stated: " a\nb" gives |2-, and its first line has two blanks of
    // indentation plus its own.
    const std::pair<std::string, std::string> cases[] = {
        {"acme", "acme"},
        {"it's", "it's"},
        {"a:b", "a:b"},
        {"-x", "-x"},
        {"x#y", "x#y"},
        {"日本語", "日本語"},
        {"", R"("")"},
        {"2024", R"("2024")"},
        {"0123", R"("0123")"},
        {"yes", R"("yes")"},
        {"~", R"("~")"},
        {"<<", R"("<<")"},
        {"1:20", R"("1:20")"},
        {".inf", R"(".inf")"},
        {"1.5e+3", R"("1.5e+3")"},
        {"-1_000", R"("-1_000")"},
        {"0b101", R"("0b101")"},
        {"0x1F", R"("0x1F")"},
        {"1:20.5", R"("1:20.5")"},
        {"off", R"("off")"},
        // Text under YAML 1.1, though other readers take some of them for numbers.
        {"1e5", "1e5"},
        {"1E5", "1E5"},
        {"1e-3", "1e-3"},
        {"0o17", "0o17"},
        {"08", "08"},
        {" x", "' x'"},
        {"x ", "'x '"},
        {"- x", "'- x'"},
        {"a: b", "'a: b'"},
        {"x #y", "'x #y'"},
        {"#", "'#'"},
        {"'q'", "'''q'''"},
        {"\"q\"", R"('"q"')"},
        {"a\tb", R"("a\tb")"},
        {"a\rb", R"("a\rb")"},
        {"\x01\x7f\u0085\u2028\ufeff", R"("\x01\x7F\x85\L\uFEFF")"},
        {"a\"\\\n\x1b", R"("a\"\\\n\e")"},
        {"\xff", R"("\xFF")"},
        {"a\nb", "|-\n  a\n  b"},
        {"a\n", "|\n  a"},
        {"a\n\n", "|+\n  a\n"},
        {"\n", "|+\n"},
        {"a\n\nb", "|-\n  a\n\n  b"},
        {" a\nb", "|2-\n   a\n  b"},
        {"\n a", "|2-\n\n   a"},
    };
    for (const auto& [value, written] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(YamlScalar(value), written);
    }
}

}  // namespace
}  // namespace tuvo
