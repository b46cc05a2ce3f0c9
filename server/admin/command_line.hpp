#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tuvo::server {

// A mistake in the command line: reported with a pointer to --help.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The "--name value" (or "--name=value") flags of one subcommand.
class Flags {
  public:
    // Refuses names not in `allowed`, repeated names, flags without a value and stray words.
    static Flags Parse(std::span<const std::string_view> args,
                       std::span<const std::string_view> allowed);

    const std::string& Required(std::string_view name) const;
    std::optional<std::string> Optional(std::string_view name) const;
    std::optional<std::int64_t> Integer(std::string_view name, std::int64_t min,
                                        std::int64_t max) const;
    std::int64_t RequiredInteger(std::string_view name, std::int64_t min, std::int64_t max) const;

  private:
    std::map<std::string, std::string, std::less<>> values_;
};

// Whole decimal number within [min, max]; `what` names it in the error.
std::int64_t ParseInteger(std::string_view text, std::string_view what, std::int64_t min,
                          std::int64_t max);

}  // namespace tuvo::server

namespace tuvo::server {

inline constexpr std::string_view kPbkdf2Flag = "pbkdf2-iterations";
inline constexpr const char* kPbkdf2Environment = "TUVO_SERVER_PBKDF2_ITERATIONS";

// The PBKDF2 iteration count for new password hashes: the flag, else the environment
// variable, else the production default.
int Pbkdf2Iterations(const Flags& flags);

}  // namespace tuvo::server
