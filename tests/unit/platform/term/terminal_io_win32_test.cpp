/*
 * Checks the path from Windows console records to editing keys. ConsoleKeyTranslator turns the
 * records into terminal-style bytes and KeyDecoder turns those into keys, so the tests compare the
 * end result and not the bytes in between. Both stages keep state, which is why a run of records
 * goes through one instance of each.
 */
#include "platform/term/terminal_io_win32.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term/key_decoder.hpp"
#include "platform/term/terminal_io.hpp"
#include "support/system.hpp"

namespace tuvo {
namespace {

// Builds a key record with the remaining fields zero, so no modifier keys are reported as held.
INPUT_RECORD KeyRecord(bool down, WORD virtualKey, wchar_t character, WORD repeat = 1) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = repeat;
    record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
    record.Event.KeyEvent.uChar.UnicodeChar = character;
    return record;
}

INPUT_RECORD Press(WORD virtualKey, wchar_t character = 0, WORD repeat = 1) {
    return KeyRecord(true, virtualKey, character, repeat);
}

// What the line editor gets from a run of console records: the keys its decoder makes of the
// translated bytes.
std::vector<Key> KeysOf(const std::vector<INPUT_RECORD>& records) {
    // The same translator must see all the records, because a character outside the basic plane
    // arrives as two records with one UTF-16 half in each.
    ConsoleKeyTranslator translator;
    std::string bytes;
    for (const INPUT_RECORD& record : records) translator.Feed(record, bytes);
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (const char byte : bytes) decoder.Feed(static_cast<unsigned char>(byte), keys);
    return keys;
}

Key Text(std::string text) {
    return {KeyAction::Insert, std::move(text)};
}

TEST(ConsoleKeys, EveryKeyOfThePromptsReachesTheLineEditor) {
    INPUT_RECORD resize{};
    resize.EventType = WINDOW_BUFFER_SIZE_EVENT;
    const struct {
        const char* name;
        // A repeat count of 3 stands for three presses in one record. The halves d83d and de00
        // combine to U+1F600, while a half without its partner becomes U+FFFD at its place in the
        // order. A key release normally gives nothing, but Alt with the number pad delivers its
        // character on the release of Alt.
        std::vector<INPUT_RECORD> records;
        // The letter at the end of the last rows shows that nothing is left over from the
        // swallowed keys. An Escape passed on as a byte could be taken by the decoder as the start
        // of a sequence.
        std::vector<Key> keys;
    } cases[] = {
        {"a letter, pressed and released",
         {Press('A', L'a'), KeyRecord(false, 'A', L'a')},
         {Text("a")}},
        {"held down", {Press('X', L'x', 3)}, {Text("x"), Text("x"), Text("x")}},
        {"a letter beyond ASCII", {Press(0, L'\u00e9')}, {Text("\u00e9")}},
        {"a character in two halves", {Press(0, 0xd83d), Press(0, 0xde00)}, {Text("\U0001F600")}},
        {"halves that do not pair",
         {Press(0, 0xd83d), Press('A', L'a'), Press(0, 0xde00)},
         {Text("\uFFFD"), Text("a"), Text("\uFFFD")}},
        {"Alt and the number pad", {KeyRecord(false, VK_MENU, L'\u00f1')}, {Text("\u00f1")}},
        {"editing keys",
         {Press(VK_LEFT), Press(VK_RIGHT), Press(VK_HOME), Press(VK_END), Press(VK_BACK, L'\b'),
          Press(VK_DELETE)},
         {{KeyAction::Left, ""},
          {KeyAction::Right, ""},
          {KeyAction::Home, ""},
          {KeyAction::End, ""},
          {KeyAction::Backspace, ""},
          {KeyAction::Delete, ""}}},
        {"Enter, Ctrl+C, Ctrl+D",
         {Press(VK_RETURN, L'\r'), Press('C', 0x03), Press('D', 0x04)},
         {{KeyAction::Enter, ""}, {KeyAction::Interrupt, ""}, {KeyAction::EndOfFile, ""}}},
        {"keys without a character, Escape and other events give nothing",
         {Press(VK_SHIFT), Press(VK_F1), Press(VK_ESCAPE, 0x1b), resize, Press('B', L'b')},
         {Text("b")}},
        {"up and down are swallowed whole",
         {Press(VK_UP), Press(VK_DOWN), Press('C', L'c')},
         {Text("c")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeysOf(c.records), c.keys);
    }
}

TEST(ConsoleKeys, APipeIsNoTerminal) {
    const int input = testing::PipeHolding("text");
    EXPECT_FALSE(IsTerminal(input));
    testing::CloseDescriptor(input);
}

}  // namespace
}  // namespace tuvo
