#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Quoting of user-typed words in the parser's messages. Escapes keep control characters, characters
// that do not print and bytes that are not UTF-8 from reaching the terminal raw, while showing
// exactly what was typed.

namespace tuvo::cli {

// The text in double quotes; quotes, backslashes and anything unprintable are escaped.
std::string Quoted(std::string_view text);

// One character (or one stray byte) in single quotes, escaped the same way.
std::string QuotedChar(std::string_view character);

// The text in back quotes when it holds nothing that needs escaping, else Quoted(text).
std::string BackQuoted(std::string_view text);

// The byte length of the first character of a non-empty text: its UTF-8 sequence, or 1 for a
// byte that starts no valid sequence.
std::size_t FirstCharLength(std::string_view text);

}  // namespace tuvo::cli
