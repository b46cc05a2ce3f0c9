#include "platform/text/table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/style.hpp"

namespace tuvo {
namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

TEST(RenderTable, DrawsTheProjectList) {
    EXPECT_EQ(Lines({
                  "+--------------+------------+",
                  "|     NAME     |  CREATED   |",
                  "+--------------+------------+",
                  "| forum        | 2018-03-05 |",
                  "| support-site | 2018-04-11 |",
                  "+--------------+------------+",
              }),
              RenderTable({"Name", "Created"},
                          Rows{{"forum", "2018-03-05"}, {"support-site", "2018-04-11"}}));
}

// A wrapped 70-character description (the other cells of its row continue with blank lines), a
// mark held to its key by no-break spaces, digits aligned right, an empty cell, wide characters.
TEST(RenderTable, DrawsTheKeyList) {
    const std::string mark = "\u00a0<\u00a0CURRENT";
    EXPECT_EQ(
        Lines({
            "+--------------+-------------------------------+------------+",
            "|  ACCESS KEY  |          DESCRIPTION          |  CREATED   |",
            "+--------------+-------------------------------+------------+",
            "| k1\u00a0<\u00a0CURRENT | Key for the build server that | 2024-01-02 |",
            "|              | uploads every nightly release |            |",
            "|              | to storage                    |            |",
            "| k2           |                        123456 | 2024-01-03 |",
            "| k3           |                               | 2024-01-04 |",
            "| k4           | \u65e5\u672c\u8a9e\u306e\u30ad\u30fc                  | 2024-01-05 |",
            "+--------------+-------------------------------+------------+",
        }),
        RenderTable({"Access Key", "Description", "Created"},
                    Rows{{"k1" + mark,
                          "Key for the build server that uploads every nightly release to storage",
                          "2024-01-02"},
                         {"k2", "123456", "2024-01-03"},
                         {"k3", "", "2024-01-04"},
                         {"k4", "\u65e5\u672c\u8a9e\u306e\u30ad\u30fc", "2024-01-05"}}));
}

TEST(RenderTable, EmptyListDrawsTheHeaderBetweenBorders) {
    EXPECT_EQ(Lines({
                  "+------+---------+",
                  "| NAME | CREATED |",
                  "+------+---------+",
                  "+------+---------+",
              }),
              RenderTable({"Name", "Created"}, {}));
}

// Greedy filling would put "to" on the first line and leave the second one short.
TEST(RenderTable, WrapsCellsByMinimumRaggedness) {
    EXPECT_EQ(Lines({
                  "+-----------------------------+",
                  "|            NOTE             |",
                  "+-----------------------------+",
                  "| Mirrors each new forum post |",
                  "| to the archive, hourly and  |",
                  "| automatically               |",
                  "+-----------------------------+",
              }),
              RenderTable(
                  {"Note"},
                  Rows{{"Mirrors each new forum post to the archive, hourly and automatically"}}));
}

// A word longer than 30 columns widens its column, and later cells of that column wrap at the
// wider width.
TEST(RenderTable, LongWordWidensTheColumnForLaterCells) {
    EXPECT_EQ(
        Lines({
            "+---------------------------------------------------+",
            "|                        URL                        |",
            "+---------------------------------------------------+",
            "| see                                               |",
            "| https://example.com/a/very/long/path/to/something |",
            "| here                                              |",
            "| one two three four five six seven eight nine ten  |",
            "| eleven                                            |",
            "+---------------------------------------------------+",
        }),
        RenderTable({"Url"}, Rows{{"see https://example.com/a/very/long/path/to/something here"},
                                  {"one two three four five six seven eight nine ten eleven"}}));
}

// Each cell wraps at the width its column had when its row came: the same text wraps before the
// column grows and not after. A row with more cells than the header adds a column, blank above.
TEST(RenderTable, CellsWrapAtTheWidthOfTheirTimeAndLongRowsAddColumns) {
    const std::string text = "aaaa bbbb cccc dddd eeee ffff gggg";
    EXPECT_EQ(
        Lines({
            "+------------------------------------------+-------+",
            "|                    A                     |       |",
            "+------------------------------------------+-------+",
            "| aaaa bbbb cccc dddd eeee ffff            |       |",
            "| gggg                                     |       |",
            "| x                                        | extra |",
            "| 0123456789012345678901234567890123456789 |       |",
            "| aaaa bbbb cccc dddd eeee ffff gggg       |       |",
            "+------------------------------------------+-------+",
        }),
        RenderTable(
            {"A"},
            Rows{{text}, {"x", "extra"}, {"0123456789012345678901234567890123456789"}, {text}}));
}

// Rows made on demand append to the strings of the row before: a short row after a long one
// shows none of the long one's text, in either pass.
TEST(RenderTable, RowsMadeOnDemandStartFromEmptyCells) {
    const std::vector<std::vector<std::string>> rows = {
        {"a long first cell", "wide second cell", "third"}, {"b"}, {"", "c"}};
    const RowCells cellsOf = [&](std::size_t row, std::vector<std::string>& cells) {
        cells.resize(rows[row].size());
        for (std::size_t column = 0; column < cells.size(); ++column) {
            cells[column] += rows[row][column];
        }
    };
    EXPECT_EQ(Lines({
                  "+-------------------+------------------+-------+",
                  "|         A         |        B         |       |",
                  "+-------------------+------------------+-------+",
                  "| a long first cell | wide second cell | third |",
                  "| b                 |                  |       |",
                  "|                   | c                |       |",
                  "+-------------------+------------------+-------+",
              }),
              RenderTable({"A", "B"}, rows.size(), cellsOf));
}

// A long table comes in pieces of whole lines, each within a bounded buffer, that join to the
// table: borders, header, then every row in order.
TEST(WriteTable, GivesALongTableInPiecesOfWholeLines) {
    constexpr std::size_t kRows = 40'000;
    const RowCells cellsOf = [](std::size_t row, std::vector<std::string>& cells) {
        cells.resize(1);
        cells[0] += "row " + std::to_string(row + 100'000);
    };
    std::vector<std::string> pieces;
    WriteTable({"Name"}, kRows, cellsOf,
               [&](std::string_view piece) { pieces.emplace_back(piece); });
    ASSERT_GT(pieces.size(), 1u);
    std::string table;
    for (const std::string& piece : pieces) {
        EXPECT_TRUE(piece.ends_with('\n'));
        EXPECT_LE(piece.size(), 300'000u);
        table += piece;
    }
    std::string expected = Lines({"+------------+", "|    NAME    |", "+------------+"});
    for (std::size_t row = 0; row < kRows; ++row) {
        expected += "| row " + std::to_string(row + 100'000) + " |\n";
    }
    expected += "+------------+\n";
    EXPECT_EQ(expected, table);
}

TEST(RenderTable, AlignsNumericLookingLinesRight) {
    EXPECT_EQ(Lines({
                  "+-------+", "| VALUE |", "+-------+", "|    42 |", "|    -7 |",
                  "|   3.5 |", "|     - |", "|    .5 |", "|    5. |", "|   --5 |",
                  "|    12 |", "|    42 |", "|    -7 |", "| 1.2.3 |", "| +5    |",
                  "| 4 2   |", "| abc   |", "|       |", "+-------+",
              }),
              RenderTable({"Value"}, Rows{{"42"},
                                          {"-7"},
                                          {"3.5"},
                                          {"-"},
                                          {".5"},
                                          {"5."},
                                          {"--5"},
                                          {" 12 "},
                                          {"\u00a042"},              // no-break space
                                          {"\u3000\u2003-7\u0085"},  // ideographic, em space, NEL
                                          {"1.2.3"},
                                          {"+5"},
                                          {"4 2"},
                                          {"abc"},
                                          {""}}));
}

// Headers show "_" and "." as blanks, trimmed of Unicode white space and upper-cased, centred with
// the odd blank on the right. Cells are trimmed and their line breaks become blanks. Short rows get
// empty cells.
TEST(RenderTable, NormalisesHeadersAndCells) {
    EXPECT_EQ(Lines({
                  "+------------+-------------------------+-------+",
                  "| CREATED AT |        USER NAME        | ID NO |",
                  "+------------+-------------------------+-------+",
                  "| 2018-03-05 | first line second third | 12345 |",
                  "| 2018-04-11 |                         |       |",
                  "| 2018-05-01 | tail                    |     7 |",
                  "+------------+-------------------------+-------+",
              }),
              RenderTable({"created_at", " user.name\u00a0", "id\nno"},
                          Rows{{"2018-03-05", "  first line\nsecond\r\nthird \t", "  12345 "},
                               {"2018-04-11"},
                               {" 2018-05-01", "tail ", "7"}}));
}

// A header is upper-cased in full, and its column is as wide as the longer text.
TEST(RenderTable, HeadersAreUpperCasedInFull) {
    EXPECT_EQ(Lines({
                  "+---------+-----+",
                  "| STRASSE | FIX |",
                  "+---------+-----+",
                  "| road    | a   |",
                  "+---------+-----+",
              }),
              RenderTable({"Stra\u00dfe", "\ufb01x"}, Rows{{"road", "a"}}));
}

TEST(RenderTable, HeaderWiderThanTheLimitWrapsAndCentresEachLine) {
    EXPECT_EQ(Lines({
                  "+-------------------------------+",
                  "| THE DATE ON WHICH THE KEY WAS |",
                  "|         FIRST ISSUED          |",
                  "+-------------------------------+",
                  "| 2018-03-05                    |",
                  "+-------------------------------+",
              }),
              RenderTable({"The date on which the key was first issued"}, Rows{{"2018-03-05"}}));
}

// Colour sequences inside a cell take no columns, so a highlighted mark keeps the borders straight.
TEST(RenderTable, ColourSequencesTakeNoRoom) {
    SetColorEnabled(true);
    const std::string highlighted = Styled("hi", {style::kBrightCyan});
    SetColorEnabled(false);
    EXPECT_EQ(Lines({
                  "+-------+",
                  "|  KEY  |",
                  "+-------+",
                  "| " + highlighted + "    |",
                  "| hello |",
                  "+-------+",
              }),
              RenderTable({"Key"}, Rows{{highlighted}, {"hello"}}));
}

// A megabyte of description with one very long word forces a very wide wrapping limit over many
// words; it must neither take long nor lose a byte of the text.
TEST(RenderTable, HugeCellKeepsEveryWord) {
    std::string description = std::string(300000, 'x');
    for (int i = 0; i < 140000; ++i) description += " word";
    const std::string table = RenderTable({"Description"}, Rows{{description}});

    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = table.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(table.substr(at, end - at));
    }
    ASSERT_GT(lines.size(), 6u);
    std::string cellText;
    for (std::size_t k = 3; k + 1 < lines.size(); ++k) {  // between the header and the last border
        const std::string& line = lines[k];
        ASSERT_EQ("| ", line.substr(0, 2));
        ASSERT_EQ(" |", line.substr(line.size() - 2));
        if (!cellText.empty()) cellText += ' ';
        cellText += line.substr(2, line.find_last_not_of(' ', line.size() - 3) - 1);
    }
    EXPECT_TRUE(description == cellText);  // a megabyte apart is not worth printing
}

}  // namespace
}  // namespace tuvo
