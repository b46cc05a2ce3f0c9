#pragma once

#include <string>
#include <string_view>

namespace tuvo {

enum class LineFeeds { Replace, Keep };

// The text made safe to write to a terminal: every C0 control character, DEL and C1 control
// character is replaced by its caret form ("^[" for ESC, "^?" for DEL, "M-^[" for U+009B), so a
// text from outside cannot move the cursor, change colours or retitle the window; invalid UTF-8
// bytes become U+FFFD. With LineFeeds::Keep a line feed stays a line feed.
std::string Printable(std::string_view text, LineFeeds lineFeeds = LineFeeds::Replace);
// The same, appended to `out`.
void AppendPrintable(std::string& out, std::string_view text,
                     LineFeeds lineFeeds = LineFeeds::Replace);

}  // namespace tuvo
