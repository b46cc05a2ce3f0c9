#pragma once

#include <windows.h>

#include <string_view>

namespace tuvo {

// Draws what the line editor writes on a console that follows no escape sequences (a console
// without virtual-terminal processing): text goes out as it is, and the sequences the editor
// writes, the relative cursor moves CSI n A, B, C and D and CSI J (erase to the end of the
// screen), are carried out with the Console API; any other sequence is dropped. Such a console
// takes the cursor to the next row as soon as the last column is written, where a terminal keeps
// it on that column until the next character; the cursor moves and line ends that follow are
// taken from where the terminal's cursor would be, as the editor counts. False when the console
// refuses a write.
bool DrawOnConsole(HANDLE console, std::string_view bytes);

}  // namespace tuvo
