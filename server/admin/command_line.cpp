/*
 * Turns the words after a subcommand into a map from flag name to text, which the subcommands then
 * query by name. Parse checks only the shape and the names; whether a flag is required or a number
 * is decided later, when Required, Integer or their kin are called. Mistakes at either stage throw
 * UsageError. Numbers from flags and from the environment go through the same ParseInteger, so
 * both follow one set of rules.
 */
#include "server/admin/command_line.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "server/store/passwords.hpp"

namespace tuvo::server {

Flags Flags::Parse(std::span<const std::string_view> args,
                   std::span<const std::string_view> allowed) {
    Flags flags;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (!arg.starts_with("--") || arg.size() == 2) {
            throw UsageError("unexpected argument \"" + std::string(arg) + "\"");
        }
        arg.remove_prefix(2);
        // Without "=" find gives npos, and substr then takes the whole word as the name.
        std::string name(arg.substr(0, arg.find('=')));
        std::string value;
        if (arg.find('=') != std::string_view::npos) {
            // Only the first "=" separates: "--name=a=b" gives the value "a=b", and "--name="
            // gives an empty one.
            value = arg.substr(arg.find('=') + 1);
        } else if (i + 1 < args.size()) {
            // The next word is taken whatever it looks like, so "--key --cert" sets key to
            // "--cert". Advancing i keeps that word from being read as a flag.
            value = args[++i];
        } else {
            throw UsageError("flag --" + name + " needs a value");
        }
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
            throw UsageError("unknown flag --" + name);
        }
        // emplace leaves an existing entry alone and reports false, which is how a repeated flag
        // is noticed.
        if (!flags.values_.emplace(name, std::move(value)).second) {
            throw UsageError("flag --" + name + " given twice");
        }
    }
    return flags;
}

// The reference points into values_, so it must not outlive this Flags object.
const std::string& Flags::Required(std::string_view name) const {
    const auto found = values_.find(name);
    if (found == values_.end()) throw UsageError("missing flag --" + std::string(name));
    return found->second;
}

std::optional<std::string> Flags::Optional(std::string_view name) const {
    const auto found = values_.find(name);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

// Only a missing flag gives nullopt; one that is present but malformed or out of range throws.
std::optional<std::int64_t> Flags::Integer(std::string_view name, std::int64_t min,
                                           std::int64_t max) const {
    const auto text = Optional(name);
    if (!text) return std::nullopt;
    return ParseInteger(*text, "--" + std::string(name), min, max);
}

std::int64_t Flags::RequiredInteger(std::string_view name, std::int64_t min,
                                    std::int64_t max) const {
    return ParseInteger(Required(name), "--" + std::string(name), min, max);
}

std::int64_t ParseInteger(std::string_view text, std::string_view what, std::int64_t min,
                          std::int64_t max) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that is no digit, so "12x" leaves stop short of end
    // and is refused. It also takes no leading blank or "+", and reports a number too large for 64
    // bits through error.
    if (text.empty() || error != std::errc() || stop != end || value < min || value > max) {
        throw UsageError(std::string(what) + " takes a whole number from " + std::to_string(min) +
                         " to " + std::to_string(max) + ", not \"" + std::string(text) + "\"");
    }
    return value;
}

}  // namespace tuvo::server

namespace tuvo::server {

int Pbkdf2Iterations(const Flags& flags) {
    constexpr std::int64_t kMax = 100'000'000;
    // A flag with a bad value throws here instead of falling back to the environment. kMax fits a
    // 32-bit int, so the cast loses nothing.
    if (const auto count = flags.Integer(kPbkdf2Flag, 1, kMax)) return static_cast<int>(*count);
    // A variable set to the empty string counts as unset and leads to the default.
    if (const char* text = std::getenv(kPbkdf2Environment); text && *text) {
        return static_cast<int>(ParseInteger(text, kPbkdf2Environment, 1, kMax));
    }
    return kDefaultPbkdf2Iterations;
}

}  // namespace tuvo::server
