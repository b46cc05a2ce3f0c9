/*
 * Draws a marker sliding along a bar by writing over the same text again and again. The first call
 * must be Start, since the later frames erase what it recorded in shown_ and wait for the time it
 * set.
 */
#include "platform/term/progress.hpp"

#include <array>
#include <string_view>

#include "platform/core/io.hpp"

namespace tuvo {
namespace {

// The frames are equally long, so a new one fully covers the last.
constexpr std::array<std::string_view, 10> kFrames = {
    "(*---------)", "(-*--------)", "(--*-------)", "(---*------)", "(----*-----)",
    "(-----*----)", "(------*---)", "(-------*--)", "(--------*-)", "(---------*)"};
constexpr std::chrono::milliseconds kInterval(200);

// Counts the bytes that are not UTF-8 continuation bytes: "é" is C3 A9 and counts 1, so one
// backspace is written for it.
std::size_t CountCharacters(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

ProgressIndicator::ProgressIndicator(std::string prefix) : prefix_(std::move(prefix)) {}

void ProgressIndicator::Start() {
    shown_ = prefix_ + std::string(kFrames[0]) + " ";
    out() << shown_ << std::flush;
    nextFrameAt_ = std::chrono::steady_clock::now() + kInterval;
}

void ProgressIndicator::DrawNextFrame() {
    out() << std::string(CountCharacters(shown_), '\b');
    // After frame 9 comes (9 + 1) % 10 = 0.
    frame_ = (frame_ + 1) % kFrames.size();
    shown_ = prefix_ + std::string(kFrames[frame_]) + " ";
    out() << shown_ << std::flush;
    // From now rather than from when it was due: a waiter that was held up draws no burst.
    nextFrameAt_ = std::chrono::steady_clock::now() + kInterval;
}

}  // namespace tuvo
