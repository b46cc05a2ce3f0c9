/*
 * Tests the line editor from both ends: the exact bytes it writes for given keys, and what those
 * bytes make a terminal show. The table, hidden-entry and paste tests go through Type, which feeds
 * all keys and collects the status, text and output at the end. The random test instead passes the
 * output to a ScreenModel after every key and compares that screen with a fresh one drawn in a
 * single pass. Output is incremental, so it has to reach the model complete and in order.
 */
#include "platform/term/line_editor.hpp"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text/display_width.hpp"
#include "screen_model.hpp"

namespace tuvo {
namespace {

using Status = LineEditor::Status;

struct Session {
    Status status;
    std::string text;
    std::string output;
};

// Keys are fed on even after the status has left Editing, which lets the table show that bytes
// after Enter change neither text nor output. The output is taken once, so it starts with the
// prompt and holds everything written since.
Session Type(std::string_view prompt, int columns, bool hidden, std::string_view keys) {
    LineEditor editor(prompt, columns, hidden);
    for (char byte : keys) editor.Feed(static_cast<unsigned char>(byte));
    return {editor.status(), editor.Text(), editor.TakeOutput()};
}

TEST(LineEditorTest, WritesExactlyTheseBytes) {
    struct Case {
        const char* name;
        const char* prompt;
        // Narrow widths bring out wrapping. With 8 columns, "P: abcde" fills the row, so a line
        // end is written before f. Home then goes up one row and right two, from column 1 to
        // column 3 just after the prompt. After X is inserted the text ends at column 2 of the
        // second row, and the cursor returns to column 4 of the first.
        int columns;
        // A string literal's \x escape takes in all hex digits that follow, so a key string must
        // be split where the next character is one.
        const char* keys;
        Status status;
        const char* text;
        // To insert X into "abc" before c, the editor moves left one column, clears to the end,
        // prints "Xc" and moves left one again so that the cursor is on c. Enter first moves right
        // past c, then writes the line end.
        const char* output;
    };
    // Moves count columns, not bytes or characters: one Left over 本 is "2D", while a letter with
    // its combining mark is crossed by "1D". With 6 columns the second 日 would need columns 5 and
    // 6, so it goes to the next row, and Backspace has to climb back to column 5 of the first.
    const std::vector<Case> cases = {
        {"typing then Enter", "Name: ", 80, "abc\r", Status::Accepted, "abc", "Name: abc\r\n"},
        {"insert in the middle", "Name: ", 80, "abc\x1b[DX\r", Status::Accepted, "abXc",
         "Name: abc\x1b[1D\x1b[JXc\x1b[1D\x1b[1C\r\n"},
        {"Home, Delete, End, Backspace", "Name: ", 80, "abcd\x1b[H\x1b[3~\x1b[F\x7f\r",
         Status::Accepted, "bc", "Name: abcd\x1b[4D\x1b[Jbcd\x1b[3D\x1b[3C\x1b[1D\x1b[J\r\n"},
        {"Ctrl+D on an empty line", "Name: ", 80, "\x04", Status::EndOfFile, "", "Name: \r\n"},
        {"Ctrl+D ends a line that holds text, from anywhere in it", "Name: ", 80, "ab\x1b[D\x04\r",
         Status::EndOfFile, "ab", "Name: ab\x1b[1D\x1b[1C\r\n"},
        {"Ctrl+C leaves the cursor below the line", "Name: ", 80, "abc\x01\x03",
         Status::Interrupted, "abc", "Name: abc\x1b[3D\x1b[3C\r\n"},
        {"Ctrl+K then Ctrl+U", "Name: ", 80, "abcd\x1b[D\x1b[D\x0b\x15z\r", Status::Accepted, "z",
         "Name: abcd\x1b[1D\x1b[1D\x1b[J\x1b[2D\x1b[Jz\r\n"},
        {"wide characters move two columns", "名前: ", 80, "日本\x1b[Dx\r", Status::Accepted,
         "日x本", "名前: 日本\x1b[2D\x1b[Jx本\x1b[2D\x1b[2C\r\n"},
        {"a combining mark goes with its letter", "Name: ", 80, "e\xcc\x81\x1b[Dx\x1b[F\x7f\r",
         Status::Accepted, "x",
         "Name: e\x1b[1D\x1b[Je\xcc\x81\x1b[1D\x1b[Jxe\xcc\x81\x1b[1D\x1b[1C\x1b[1D\x1b[J\r\n"},
        {"the line wraps at the right edge", "P: ", 8, "abcdef\x1b[HX\r", Status::Accepted,
         "Xabcdef", "P: abcde\r\nf\x1b[1A\x1b[2C\x1b[JXabcdef\x1b[1A\x1b[2C\x1b[1B\x1b[2D\r\n"},
        {"a wide character that does not fit starts the next row", "P: ", 6, "日日\x7f\r",
         Status::Accepted, "日", "P: 日日\x1b[1A\x1b[3C\x1b[J\r\n"},
        {"control characters are not taken", "Name: ", 80, "a\t\xc2\x9b\x1b[Ab\r", Status::Accepted,
         "ab", "Name: ab\r\n"},
        {"nothing after Enter is taken", "Name: ", 80, "ab\rcd", Status::Accepted, "ab",
         "Name: ab\r\n"},
        {"keys at the ends of the line do nothing", "Name: ", 80, "\x1b[D\x7f\x1b[3~a\x1b[C\r",
         Status::Accepted, "a", "Name: a\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Session session = Type(c.prompt, c.columns, false, c.keys);
        EXPECT_EQ(session.status, c.status);
        EXPECT_EQ(session.text, c.text);
        EXPECT_EQ(session.output, c.output);
    }
}

TEST(LineEditorTest, HiddenEntryShowsOnlyThePromptAndTheLineEnd) {
    // "se" loses its e to Backspace, "cret" makes it "scret", and Left with Delete removes the t,
    // leaving "scre". Editing thus works in full while nothing of it is shown. The literal is
    // split because the c would otherwise join the \x7f escape.
    const Session session = Type("Password: ", 80, true,
                                 "se\x7f"
                                 "cret\x1b[D\x1b[3~\x1b[H\r");
    EXPECT_EQ(session.status, Status::Accepted);
    EXPECT_EQ(session.text, "scre");
    EXPECT_EQ(session.output, "Password: \r\n");
}

TEST(LineEditorTest, APasteIsEchoedAsItComesWithoutRedrawing) {
    const std::string paste(50000, 'x');
    const Session session = Type("Name: ", 80, false, paste + "\r");
    // Each full row is followed by a line end that takes the cursor to the next one.
    std::string expected = "Name: " + paste.substr(0, 74) + "\r\n";
    // The prompt takes 6 of the 80 columns, so the first row holds 74 characters. The other 49926
    // make 624 full rows and a last one of 6.
    for (std::size_t at = 74; at < paste.size(); at += 80) {
        const std::string row = paste.substr(at, 80);
        expected += row;
        // The short last row gets no line end of its own; the one added after the loop belongs to
        // Enter.
        if (row.size() == 80) expected += "\r\n";
    }
    expected += "\r\n";
    EXPECT_EQ(session.text, paste);
    EXPECT_EQ(session.output, expected);
}

// Where the terminal cursor belongs: on the character after the cursor, or just after the text;
// a place at the right edge shows as the start of the next row.
std::pair<int, int> ExpectedCursor(std::string_view prompt, std::string_view text,
                                   std::size_t offset, int columns) {
    testing::ScreenModel fresh(columns);
    fresh.Write(prompt);
    fresh.Write(text.substr(0, offset));
    // With a wrap pending the model still reports the last column although the row is full, so the
    // full width stands in for the column.
    const int col = fresh.pendingWrap() ? columns : fresh.col();
    int width = 0;
    if (offset < text.size()) {
        utf8proc_int32_t codepoint = -1;
        const utf8proc_ssize_t length =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + offset),
                             static_cast<utf8proc_ssize_t>(text.size() - offset), &codepoint);
        // A byte that is not valid UTF-8 takes one column, as in ScreenModel::Write.
        width = length <= 0 ? 1 : DisplayWidth(text.substr(offset, length));
    }
    // The cursor goes where the next character will be drawn. With 5 columns and the cursor at
    // column 4, a following wide character needs 4 + 2 = 6 columns, so its place is the start of
    // the next row. At the end of the text the width is 0 and just a full row moves it.
    if (col >= columns || (col > 0 && width > 0 && col + width > columns)) {
        return {fresh.row() + 1, 0};
    }
    return {fresh.row(), col};
}

// Random editing on narrow terminals, checked after every key against a model of the screen: what
// the terminal shows is the prompt and the text laid out as if written in one go, with the cursor
// in its place, and no cursor move ever leaves the rows written.
TEST(LineEditorTest, ScreenAlwaysShowsTheLineAndTheCursorInPlace) {
    const std::vector<std::string> keys = {
        "a",
        "b",
        "\xc3\xa9",
        "\xe6\x97\xa5",
        "\xf0\x9f\x98\x80",  // é 日 😀
        "\xcc\x81",          // combining acute
        "\xe2\x80\x8b",      // zero width space
        "\xff",
        "\x1b[D",
        "\x1b[C",
        "\x1b[H",
        "\x1b[F",
        "\x7f",
        "\x1b[3~",
        "\x15",
        "\x0b",
    };
    // Some prompts fill or overrun the first row by themselves: "Name> " is exactly 6 columns
    // wide, and "Long prompt: " needs three rows of 5.
    const std::vector<std::pair<std::string, int>> prompts = {
        {"P: ", 5},  {"P:", 5}, {"P: ", 7},           {"Name> ", 6},
        {"名: ", 8}, {"", 4},   {"Long prompt: ", 5},
    };
    // The fixed seed, with plain remainders instead of a library distribution, gives the same key
    // sequences in each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (int run = 0; run < 1000; ++run) {
        const auto& [prompt, columns] = prompts[run % prompts.size()];
        LineEditor editor(prompt, columns, false);
        testing::ScreenModel screen(columns);
        // The prompt has to be on the model's screen before the first key, because later output
        // moves the cursor relative to it.
        screen.Write(editor.TakeOutput());
        std::string typed;
        for (int step = 0; step < 30 && editor.status() == Status::Editing; ++step) {
            const std::string& key = keys[random() % keys.size()];
            typed += key;
            for (char byte : key) editor.Feed(static_cast<unsigned char>(byte));
            screen.Write(editor.TakeOutput());
            if (editor.status() != Status::Editing) break;

            testing::ScreenModel fresh(columns);
            fresh.Write(prompt);
            fresh.Write(editor.Text());
            const auto cursor =
                ExpectedCursor(prompt, editor.Text(), editor.CursorOffset(), columns);
            // Faults are checked first: the model clamps the cursor after a bad move, so the
            // comparisons below would mislead.
            ASSERT_TRUE(screen.faults().empty())
                << screen.faults().front() << " after " << ::testing::PrintToString(typed);
            ASSERT_EQ(screen.Rows(), fresh.Rows()) << "after " << ::testing::PrintToString(typed);
            // The editor must leave the right edge itself, since a cursor waiting to wrap still
            // stands on the last column.
            ASSERT_FALSE(screen.pendingWrap()) << "after " << ::testing::PrintToString(typed);
            ASSERT_EQ(std::make_pair(screen.row(), screen.col()), cursor)
                << "after " << ::testing::PrintToString(typed);
        }
    }
}

}  // namespace
}  // namespace tuvo
