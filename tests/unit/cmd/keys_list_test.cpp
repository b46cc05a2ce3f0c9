#include "cmd/keys_list.hpp"

#include "platform/text/display_width.hpp"
#include "support/seams_fixture.hpp"

namespace tuvo::testing {
namespace {

using KeysListTest = SeamsTest;

constexpr std::int64_t march5 = 1520240645;   // 2018-03-05 09:04:05 UTC
constexpr std::int64_t april11 = 1523467800;  // 2018-04-11 17:30:00 UTC

// Its first 30 characters end exactly at "job", so they fill a 30-column line without room to
// spare.
const std::string seventyCharacters =
    "Used by the nightly export job on the billing server to pull invoices.";

TEST_F(KeysListTest, MarksEveryRowOfTheConfiguredKey) {
    const KeyList keys = {
        {"AK1", "laptop", march5}, {"AK2", "", april11}, {"AK1", "spare", april11}};
    // The marker goes on each row whose key matches, not just the first. Its no-break spaces keep
    // key and marker in one piece; each is two bytes but one column, so the cell is 13 columns
    // wide. Times are cut to their UTC date.
    EXPECT_EQ(KeyListTable(keys, "AK1", 80),
              "\n"
              "+---------------+-------------+------------+\n"
              "|  ACCESS KEY   | DESCRIPTION |  CREATED   |\n"
              "+---------------+-------------+------------+\n"
              "| AK1\u00A0<\u00A0CURRENT | laptop      | 2018-03-05 |\n"
              "| AK2           |             | 2018-04-11 |\n"
              "| AK1\u00A0<\u00A0CURRENT | spare       | 2018-04-11 |\n"
              "+---------------+-------------+------------+\n");
}

TEST_F(KeysListTest, AtEightyColumnsOrFewerDescriptionsWrapFreely) {
    const KeyList keys = {{"AK1", seventyCharacters, march5},
                          {"AK2", "20180305", april11},
                          {"AK3", "日本語の説明", april11}};
    // A narrower console, or a width of 0, does not shrink the table: descriptions wrap at 30
    // columns in each case.
    for (int width : {80, 60, 0}) {
        SCOPED_TRACE(width);
        // The key ak1 matches no row, as letter case counts, so no marker appears. A description
        // that is a number, such as 20180305, is aligned right. The six Japanese characters take
        // two columns each, so they are padded as 12 columns, not as 6 characters or 18 bytes.
        EXPECT_EQ(KeyListTable(keys, "ak1", width),
                  "\n"
                  "+------------+--------------------------------+------------+\n"
                  "| ACCESS KEY |          DESCRIPTION           |  CREATED   |\n"
                  "+------------+--------------------------------+------------+\n"
                  "| AK1        | Used by the nightly export job | 2018-03-05 |\n"
                  "|            | on the billing server to pull  |            |\n"
                  "|            | invoices.                      |            |\n"
                  "| AK2        |                       20180305 | 2018-04-11 |\n"
                  "| AK3        | 日本語の説明                   | 2018-04-11 |\n"
                  "+------------+--------------------------------+------------+\n");
    }
}

TEST_F(KeysListTest, AWideConsoleKeepsTheStartOfADescriptionTogether) {
    // At 100 columns the first 20 bytes, "Used by the nightly ", get no-break spaces. The last of
    // these is byte 20 and ties "export" on as well, which makes one word of 26 columns; "job"
    // still fits within 30, and the rest wraps as usual.
    const KeyList keys = {{"AK1", seventyCharacters, march5}};
    // 100 columns spare 20 bytes; 200 columns would spare 120, more than 80, so 100 it is.
    EXPECT_EQ(KeyListTable(keys, "AK9", 100),
              "\n"
              "+------------+--------------------------------+------------+\n"
              "| ACCESS KEY |          DESCRIPTION           |  CREATED   |\n"
              "+------------+--------------------------------+------------+\n"
              "| AK1        | Used\u00A0by\u00A0the\u00A0nightly\u00A0export job | 2018-03-05 |\n"
              "|            | on the billing server to pull  |            |\n"
              "|            | invoices.                      |            |\n"
              "+------------+--------------------------------+------------+\n");
    // All 70 bytes lie within the first 100, so the description turns into a single word that
    // cannot be broken. The column then grows past 30 to 70, drawn as 72 dashes with the blank on
    // either side.
    EXPECT_EQ(
        KeyListTable(keys, "AK9", 200),
        "\n"
        "+------------+------------------------------------------------------------------------+"
        "------------+\n"
        "| ACCESS KEY |                              DESCRIPTION                               |"
        "  CREATED   |\n"
        "+------------+------------------------------------------------------------------------+"
        "------------+\n"
        "| AK1        | Used\u00A0by\u00A0the\u00A0nightly\u00A0export\u00A0job\u00A0on\u00A0the"
        "\u00A0billing\u00A0server\u00A0to\u00A0pull\u00A0invoices. | 2018-03-05 |\n"
        "+------------+------------------------------------------------------------------------+"
        "------------+\n");
}

// On a wide console the leading blank becomes a no-break space, which is white space all the same:
// the number is trimmed and aligned right at every width.
TEST_F(KeysListTest, ADescriptionStartingWithABlankDrawsTheSameAtEveryWidth) {
    const KeyList keys = {{"AK1", " 42", march5}, {"AK2", " 7 days ", april11}};
    for (int width : {80, 100, 200}) {
        SCOPED_TRACE(width);
        // After trimming, 42 is a number and goes to the right, while "7 days" is text and stays
        // left. Only the blank inside "7 days" differs between widths, and as either kind takes
        // one column the padding is the same.
        EXPECT_EQ(KeyListTable(keys, "AK9", width),
                  "\n"
                  "+------------+-------------+------------+\n"
                  "| ACCESS KEY | DESCRIPTION |  CREATED   |\n"
                  "+------------+-------------+------------+\n"
                  "| AK1        |          42 | 2018-03-05 |\n"
                  "| AK2        | " +
                      std::string(width > 80 ? "7\u00A0days" : "7 days") +
                      "      | 2018-04-11 |\n"
                      "+------------+-------------+------------+\n");
    }
}

TEST_F(KeysListTest, TextsFromTheServiceCannotDriveTheTerminal) {
    // Holds an escape sequence, a tab, a line break and a byte that is not UTF-8. ESC and tab are
    // drawn as ^[ and ^I, the line break becomes a plain blank so that the row stays whole, and
    // \xff becomes U+FFFD, three bytes in one column.
    const KeyList keys = {{"AK\x1b[2J", "tab\there\nnew line \xff", march5}};
    EXPECT_EQ(KeyListTable(keys, "AK1", 80),
              "\n"
              "+------------+----------------------+------------+\n"
              "| ACCESS KEY |     DESCRIPTION      |  CREATED   |\n"
              "+------------+----------------------+------------+\n"
              "| AK^[[2J    | tab^Ihere new line \xEF\xBF\xBD | 2018-03-05 |\n"
              "+------------+----------------------+------------+\n");
}

TEST_F(KeysListTest, AMegabyteDescriptionStillMakesATable) {
    // Each round adds 30 bytes, two of them invalid UTF-8, so the text stops at 1048590 bytes, the
    // first multiple of 30 to reach 1048576.
    std::string huge;
    while (huge.size() < (1u << 20)) huge += "lorem ipsum dolor sit amet \xff\xfe ";
    const std::string table = KeyListTable({{"AK1", huge, march5}}, "AK1", 80);

    // Every line has the border's width (nothing spills out of a column), and the description
    // column stays within 30 columns.
    ASSERT_EQ(table.front(), '\n');
    // Takes the first line after the leading newline. It is plain ASCII, so its size in bytes is
    // also its width in columns.
    const std::string border = table.substr(1, table.find('\n', 1) - 1);
    EXPECT_LE(border.size(), std::string("+---------------+--------------------------------+"
                                         "------------+")
                                 .size());
    std::size_t lines = 0;
    // Starts at 1 to skip the leading newline, and ends when the last line's newline is the end of
    // the table.
    for (std::size_t start = 1; start < table.size(); ++lines) {
        const std::size_t end = table.find('\n', start);
        // Must stop the test: npos + 1 wraps to 0, and the loop would start over without end.
        ASSERT_NE(end, std::string::npos);
        // Width has to be measured in columns, since the marker's no-break spaces and U+FFFD take
        // more bytes than columns. ASSERT ends the test at the first bad line instead of reporting
        // thousands.
        ASSERT_EQ(DisplayWidth(std::string_view(table).substr(start, end - start)),
                  static_cast<int>(border.size()))
            << "line " << lines;
        start = end + 1;
    }
    // A line uses up at most 30 columns of text and the blank it breaks at, so 1048590 / 31 gives
    // 33825 lines; a table with no more than that would have lost text.
    EXPECT_GT(lines, huge.size() / 31);
}

TEST_F(KeysListTest, CommandListsTheKeysOfTheCompany) {
    transport_.Reply("GET", "/v1/acme/keys", 200,
                     R"({"keys": [{"key": "AK1", "description": "CLI generated key",
                                   "created": 1520240645}]})");
    // The command takes no notice of its arguments. AK1 is the configured key, so its row is
    // marked.
    EXPECT_EQ(Run(listCmd, {"ignored"}),
              magic +
                  "\n"
                  "+---------------+-------------------+------------+\n"
                  "|  ACCESS KEY   |    DESCRIPTION    |  CREATED   |\n"
                  "+---------------+-------------------+------------+\n"
                  "| AK1\u00A0<\u00A0CURRENT | CLI generated key | 2018-03-05 |\n"
                  "+---------------+-------------------+------------+\n");
}

TEST_F(KeysListTest, CommandWithNoKeysDrawsAnEmptyTable) {
    transport_.Reply("GET", "/v1/acme/keys", 200, R"({"keys": []})");
    // Without rows the headings alone set the widths: CREATED takes 7 columns instead of the 10 of
    // a date. An empty list is no error and still draws both borders.
    EXPECT_EQ(Run(listCmd, {}), magic +
                                    "\n"
                                    "+------------+-------------+---------+\n"
                                    "| ACCESS KEY | DESCRIPTION | CREATED |\n"
                                    "+------------+-------------+---------+\n"
                                    "+------------+-------------+---------+\n");
}

TEST_F(KeysListTest, CommandUsesTheConsoleWidth) {
    FixedConsole wide(200);
    // Replaces the console for this test only, so the command has to ask it for the width.
    ScopedOverride<Console> seam(wide);
    transport_.Reply("GET", "/v1/acme/keys", 200,
                     R"({"keys": [{"key": "AK2", "description": "a b", "created": 0}]})");
    // The no-break space in the description proves that the 200 columns reached the table. A
    // creation time of 0 is drawn as a date, 1970-01-01, and not left blank.
    EXPECT_EQ(Run(listCmd, {}), magic +
                                    "\n"
                                    "+------------+-------------+------------+\n"
                                    "| ACCESS KEY | DESCRIPTION |  CREATED   |\n"
                                    "+------------+-------------+------------+\n"
                                    "| AK2        | a\u00A0b         | 1970-01-01 |\n"
                                    "+------------+-------------+------------+\n");
}

}  // namespace
}  // namespace tuvo::testing
