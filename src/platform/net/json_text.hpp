#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tuvo::json_text {

// Reading JSON text that is known to be one valid value: `at` is always the offset of a value's
// first byte. Each call reads only the bytes of the value it is given, so a walk that visits every
// node once costs time in proportion to the text.

// The offset of the first byte at or after `at` that is not JSON white space.
std::size_t SkipSpace(std::string_view text, std::size_t at);

// The offset just past the value that starts at `at`.
std::size_t ValueEnd(std::string_view text, std::size_t at);

// The text of a string token (quotes included) with its escapes resolved.
std::string DecodeString(std::string_view token);

// The text of a string token (quotes included): the bytes between its quotes when it has no
// escape, else its text decoded into `scratch`.
std::string_view StringText(std::string_view token, std::string& scratch);

// The number token as the nearest double.
double NumberValue(std::string_view number);

// Calls visit(valueAt) for each element of the array that starts at `at`, in order. A visit that
// gives a size_t gives the offset just past the element, or npos when it did not read that far;
// `endOf(valueAt)` gives it otherwise (ValueEnd, or a quicker way to the same offset).
template <class Visit, class EndOf>
void ForEachElement(std::string_view text, std::size_t at, Visit&& visit, EndOf&& endOf) {
    std::size_t next = SkipSpace(text, at + 1);
    if (text[next] == ']') return;
    while (true) {
        std::size_t end = std::string_view::npos;
        if constexpr (std::is_same_v<std::invoke_result_t<Visit&, std::size_t>, std::size_t>) {
            end = visit(next);
        } else {
            visit(next);
        }
        if (end == std::string_view::npos) end = endOf(next);
        next = SkipSpace(text, end);
        if (text[next] != ',') return;
        next = SkipSpace(text, next + 1);
    }
}

// Calls visit(nameToken, valueAt, valueEnd) for each member of the object that starts at `at`, in
// the order of the text; the name token includes its quotes, and the value lies from valueAt to
// just before valueEnd, which `endOf` gives as for ForEachElement. Gives the offset just past the
// object.
template <class Visit, class EndOf>
std::size_t ForEachMember(std::string_view text, std::size_t at, Visit&& visit, EndOf&& endOf) {
    std::size_t next = SkipSpace(text, at + 1);
    if (text[next] == '}') return next + 1;
    while (true) {
        const std::size_t nameEnd = ValueEnd(text, next);
        const std::string_view name = text.substr(next, nameEnd - next);
        const std::size_t valueAt = SkipSpace(text, SkipSpace(text, nameEnd) + 1);  // after ':'
        const std::size_t valueEnd = endOf(valueAt);
        visit(name, valueAt, valueEnd);
        next = SkipSpace(text, valueEnd);
        if (text[next] != ',') return next + 1;  // past the closing brace
        next = SkipSpace(text, next + 1);
    }
}

}  // namespace tuvo::json_text
