#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The presentation operations through which the whole program prints. Each printing operation
// has a pure twin ending in `Text` that returns the exact bytes, so screens are tested as text.

namespace tuvo {

inline constexpr int lineSize = 60;

std::string BannerText();                          // the three banner lines, each ending in "\n"
std::string TitleText(std::string_view text);      // "\n" + ruler + "\n\n"
std::string ErrorText(std::string_view text);      // "\n" + text + "\n\n"
std::string ParagraphText(std::string_view text);  // wrapped lines + "\n\n"

void TitleArt();
void Title(std::string_view text);
void TitleWarn(std::string_view text);
void Error(std::string_view text);
// Prints Error("Oops there was an error: " + text) and ends the process with status 0.
[[noreturn]] void ErrorDie(std::string_view text);
void Paragraph(std::string_view text);

std::string Highlight(std::string_view text);

// A relative-time phrase ("3 minutes from now", "1 day ago") for a number of seconds from now.
std::string SecsToReadable(std::int64_t seconds);

}  // namespace tuvo
