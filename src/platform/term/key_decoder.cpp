/*
 * Decodes terminal input one byte at a time with a state machine, so a sequence split between two
 * reads comes out like an unbroken one. Feed acts on the state the earlier bytes left: Ground
 * takes the start of a key, the other states gather an escape sequence or a character. CSI
 * parameters and UTF-8 bytes share pending_, so each use starts it afresh. A byte that breaks off
 * an unfinished CSI sequence or character is passed on to Ground and still counts as input of its
 * own.
 */
#include "platform/term/key_decoder.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace tuvo {
namespace {

constexpr unsigned char kEscape = 0x1b;
// Bounds pending_ on endless input: parameter bytes past this are dropped, but the sequence is
// still swallowed up to its final byte.
constexpr std::size_t kMaxCsiParameters = 16;

constexpr std::array<std::pair<unsigned char, KeyAction>, 12> kControlKeys{{
    {0x01, KeyAction::Home},         // Ctrl+A
    {0x02, KeyAction::Left},         // Ctrl+B
    {0x03, KeyAction::Interrupt},    // Ctrl+C
    {0x04, KeyAction::EndOfFile},    // Ctrl+D
    {0x05, KeyAction::End},          // Ctrl+E
    {0x06, KeyAction::Right},        // Ctrl+F
    {0x08, KeyAction::Backspace},    // Ctrl+H
    {0x0a, KeyAction::Enter},        // Ctrl+J
    {0x0b, KeyAction::KillToEnd},    // Ctrl+K
    {0x0d, KeyAction::Enter},        // Ctrl+M, the Enter key in raw mode
    {0x15, KeyAction::KillToStart},  // Ctrl+U
    {0x7f, KeyAction::Backspace},    // DEL, what most terminals send for Backspace
}};

// Final bytes shared by "ESC [ x" and "ESC O x".
constexpr std::array<std::pair<unsigned char, KeyAction>, 4> kCursorKeys{{
    {'C', KeyAction::Right},
    {'D', KeyAction::Left},
    {'H', KeyAction::Home},
    {'F', KeyAction::End},
}};

// The number in "ESC [ n ~".
constexpr std::array<std::pair<int, KeyAction>, 5> kTildeKeys{{
    {1, KeyAction::Home},
    {7, KeyAction::Home},
    {3, KeyAction::Delete},
    {4, KeyAction::End},
    {8, KeyAction::End},
}};

template <class Table, class Code>
std::optional<KeyAction> Lookup(const Table& table, Code code) {
    auto found = std::find_if(table.begin(), table.end(),
                              [code](const auto& entry) { return entry.first == code; });
    if (found == table.end()) return std::nullopt;
    return found->second;
}

void Emit(std::optional<KeyAction> action, std::vector<Key>& keys) {
    if (action) keys.push_back({*action, ""});
}

// Bytes a character needs, judged by its first byte; 0 for a byte that cannot start one.
std::size_t Utf8Length(unsigned char lead) {
    // 0xc0 and 0xc1 are left out because they could only start overlong forms; bytes above 0xf4
    // would go past U+10FFFF.
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xc0) == 0x80;
}

// Stops at the first byte that is no digit, so the modifier in "3;5" is ignored and the result is
// 3; no digits give 0. The cap at 1000 keeps a long run of digits from overflowing.
int FirstParameter(const std::string& parameters) {
    int value = 0;
    for (char c : parameters) {
        if (c < '0' || c > '9') break;
        value = std::min(value * 10 + (c - '0'), 1000);
    }
    return value;
}

}  // namespace

void KeyDecoder::Feed(unsigned char byte, std::vector<Key>& keys) {
    switch (state_) {
        case State::Ground:
            Ground(byte, keys);
            return;
        case State::Escape:
            if (byte == '[') {
                state_ = State::Csi;
                pending_.clear();
            } else if (byte == 'O') {
                state_ = State::Ss3;
            } else {
                // Alt+key and a lone Escape: the Escape is dropped, the key counts.
                state_ = State::Ground;
                // Ground also sees a second Escape, so ESC ESC [ D still gives Left.
                Ground(byte, keys);
            }
            return;
        case State::Csi:
            if (byte >= 0x40 && byte <= 0x7e) {
                state_ = State::Ground;
                FinishCsi(byte, keys);
            } else if (byte >= 0x20 && byte <= 0x3f) {
                if (pending_.size() < kMaxCsiParameters) pending_ += static_cast<char>(byte);
            } else {
                state_ = State::Ground;
                Ground(byte, keys);
            }
            return;
        case State::Ss3:
            state_ = State::Ground;
            // One byte always ends this form, and an unknown one gives no key.
            Emit(Lookup(kCursorKeys, byte), keys);
            return;
        case State::Utf8:
            if (!IsContinuation(byte)) {
                state_ = State::Ground;
                // The unfinished character is inserted as it stands: 0xe2 followed by 'a' gives
                // two Insert keys, one for each byte.
                keys.push_back({KeyAction::Insert, std::move(pending_)});
                // A moved-from string has no guaranteed content, so it is emptied explicitly.
                pending_.clear();
                Ground(byte, keys);
                return;
            }
            pending_ += static_cast<char>(byte);
            if (pending_.size() == utf8Length_) {
                state_ = State::Ground;
                keys.push_back({KeyAction::Insert, std::move(pending_)});
                pending_.clear();
            }
            return;
    }
}

void KeyDecoder::Ground(unsigned char byte, std::vector<Key>& keys) {
    if (byte == kEscape) {
        state_ = State::Escape;
    } else if (byte < 0x20 || byte == 0x7f) {
        Emit(Lookup(kControlKeys, byte), keys);
    } else if (byte < 0x80) {
        keys.push_back({KeyAction::Insert, std::string(1, static_cast<char>(byte))});
    } else if (std::size_t length = Utf8Length(byte); length != 0) {
        state_ = State::Utf8;
        utf8Length_ = length;
        pending_.assign(1, static_cast<char>(byte));
    } else {
        keys.push_back({KeyAction::Insert, std::string(1, static_cast<char>(byte))});
    }
}

void KeyDecoder::FinishCsi(unsigned char final, std::vector<Key>& keys) {
    if (final == '~') {
        Emit(Lookup(kTildeKeys, FirstParameter(pending_)), keys);
    } else {
        // Parameters play no part here, so ESC [ 1 ; 5 C is Right just like ESC [ C.
        Emit(Lookup(kCursorKeys, final), keys);
    }
    pending_.clear();
}

}  // namespace tuvo
