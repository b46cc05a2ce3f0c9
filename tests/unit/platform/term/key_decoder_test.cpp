/*
 * Feeds raw terminal bytes to KeyDecoder one at a time and compares the resulting list of keys
 * with the expected one. The three tests cover editing keys in their various encodings, characters
 * of several bytes, and input that must vanish without disturbing what follows. The decoder has to
 * carry unfinished sequences and characters from one byte to the next, so the order of the bytes
 * matters throughout.
 */
#include "platform/term/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tuvo {
namespace {

// One decoder serves the whole string, so a sequence spread over several Feed calls is put
// together from its own state. There is no closing call: the list holds just the keys that the
// bytes themselves brought out.
std::vector<Key> Decode(std::string_view bytes) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (char byte : bytes) decoder.Feed(static_cast<unsigned char>(byte), keys);
    return keys;
}

Key Insert(std::string text) {
    return {KeyAction::Insert, std::move(text)};
}
// Keys other than Insert are expected with empty text.
Key Press(KeyAction action) {
    return {action, ""};
}

TEST(KeyDecoderTest, DecodesEditingKeysInTheirCommonForms) {
    struct Case {
        const char* bytes;
        std::vector<Key> keys;
    };
    // With parameters present, the ending still picks the key and the modifier after the semicolon
    // changes nothing: "1;5D" is Left like a plain "D", and "3;2~" is Delete like "3~".
    const std::vector<Case> cases = {
        {"\x1b[D", {Press(KeyAction::Left)}},      {"\x1bOD", {Press(KeyAction::Left)}},
        {"\x1b[1;5D", {Press(KeyAction::Left)}},  // with a modifier
        {"\x02", {Press(KeyAction::Left)}},        {"\x1b[C", {Press(KeyAction::Right)}},
        {"\x1bOC", {Press(KeyAction::Right)}},     {"\x06", {Press(KeyAction::Right)}},
        {"\x1b[H", {Press(KeyAction::Home)}},      {"\x1bOH", {Press(KeyAction::Home)}},
        {"\x1b[1~", {Press(KeyAction::Home)}},     {"\x1b[7~", {Press(KeyAction::Home)}},
        {"\x01", {Press(KeyAction::Home)}},        {"\x1b[F", {Press(KeyAction::End)}},
        {"\x1bOF", {Press(KeyAction::End)}},       {"\x1b[4~", {Press(KeyAction::End)}},
        {"\x1b[8~", {Press(KeyAction::End)}},      {"\x05", {Press(KeyAction::End)}},
        {"\x7f", {Press(KeyAction::Backspace)}},   {"\x08", {Press(KeyAction::Backspace)}},
        {"\x1b[3~", {Press(KeyAction::Delete)}},   {"\x1b[3;2~", {Press(KeyAction::Delete)}},
        {"\r", {Press(KeyAction::Enter)}},         {"\n", {Press(KeyAction::Enter)}},
        {"\x03", {Press(KeyAction::Interrupt)}},   {"\x04", {Press(KeyAction::EndOfFile)}},
        {"\x15", {Press(KeyAction::KillToStart)}}, {"\x0b", {Press(KeyAction::KillToEnd)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(Decode(c.bytes), c.keys);
    }
}

TEST(KeyDecoderTest, AssemblesCharactersAndKeepsStrayBytesApart) {
    struct Case {
        const char* bytes;
        std::vector<Key> keys;
    };
    // The byte e6 announces three bytes. When x arrives after two, the piece is inserted as it
    // stands and x follows as its own key, so no input is lost and the order is kept.
    const std::vector<Case> cases = {
        {"a b", {Insert("a"), Insert(" "), Insert("b")}},
        {"\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80", {Insert("é"), Insert("日"), Insert("😀")}},
        {"\xff", {Insert("\xff")}},                        // cannot start a character
        {"\xe6\x97x", {Insert("\xe6\x97"), Insert("x")}},  // cut short by an ASCII byte
        {"\xe6\x97\x1b[D", {Insert("\xe6\x97"), Press(KeyAction::Left)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(Decode(c.bytes), c.keys);
    }
}

TEST(KeyDecoderTest, SwallowsWhatIsNotAnEditingKey) {
    struct Case {
        std::string bytes;
        std::vector<Key> keys;
    };
    // The x after the 5000 digits shows that the long sequence is swallowed up to its "~" and that
    // the decoder is then back to plain characters. In the last row the control byte ends the open
    // sequence and still counts as a key itself.
    const std::vector<Case> cases = {
        {"\x1b[A\x1b[B", {}},                                      // Up, Down
        {"\x1b[15~\x1bOP", {}},                                    // F5, F1
        {"\t\x1a\x1c", {}},                                        // Tab, Ctrl+Z, Ctrl+backslash
        {"\x1b[" + std::string(5000, '9') + "~x", {Insert("x")}},  // overlong parameters
        {"\x1bx", {Insert("x")}},                                  // Alt+x counts as x
        {"\x1b[\x03", {Press(KeyAction::Interrupt)}},              // a sequence cut short by Ctrl+C
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(Decode(c.bytes), c.keys);
    }
}

}  // namespace
}  // namespace tuvo
