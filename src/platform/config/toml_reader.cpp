// toml++ 3.3 takes for granted some properties of the text that a damaged file can break (a key
// after "[[[", a digit after the "T" of a date-time): it aborts on them when assertions are on, and
// an optimised clang build would treat them as undefined behaviour. Its parser goes on to check
// each property and report an error, so these assumptions are switched off in every build.
#include <toml++/impl/preprocessor.h>
#undef TOML_ASSERT_ASSUME
#define TOML_ASSERT_ASSUME(expr) static_assert(true)
#include <toml++/toml.h>

#include <sstream>

#include "platform/config/format_readers.hpp"
#include "platform/config/toml_nesting.hpp"

namespace tuvo {
namespace {

std::string ValueText(const toml::node& node) {
    if (const auto* text = node.as_string()) return text->get();
    if (const auto* integer = node.as_integer()) return IntegerText(integer->get());
    if (const auto* floating = node.as_floating_point()) return FloatText(floating->get());
    if (const auto* boolean = node.as_boolean()) return boolean->get() ? "true" : "false";
    if (node.is_table() || node.is_array()) return "";
    // Dates and times read in their TOML form.
    std::ostringstream written;
    node.visit([&](const auto& value) { written << value; });
    return written.str();
}

}  // namespace

// toml++ builds and frees tables recursively, so nesting is checked before it sees the text.
std::optional<ConfigMembers> ParseTomlMembers(std::string_view text) {
    if (!TomlNestingWithinLimit(text)) return std::nullopt;
    const toml::table table = toml::parse(text);
    ConfigMembers members;
    for (const auto& [name, node] : table) SetMember(members, name.str(), ValueText(node));
    return members;
}

}  // namespace tuvo
