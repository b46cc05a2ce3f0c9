#pragma once

#include <string>
#include <string_view>

namespace tuvo {

// Terminal columns that the UTF-8 text takes: East Asian wide characters count two, combining
// marks, other zero-width characters and ANSI escape sequences count nothing. Invalid bytes count
// one column each.
int DisplayWidth(std::string_view text);

}  // namespace tuvo
