#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tuvo {

// The errors that end a prompt besides console failures.
inline constexpr std::string_view kInterruptedError = "Interrupted (CTRL+C)";
inline constexpr std::string_view kCtrlDError = "EOF (CTRL+D)";
// The input ran out: redirected input at its end, or a terminal that hung up.
inline constexpr std::string_view kEndOfInputError = "EOF";

// The outcome of a prompt: the answer, or the error that ended it.
struct PromptAnswer {
    std::optional<std::string> value;
    std::string error;  // "Interrupted (CTRL+C)", "EOF (CTRL+D)", end of input, console failure

    bool ok() const { return value.has_value(); }
};

struct YesNoAnswer {
    bool yes = false;
    std::string error;

    bool ok() const { return error.empty(); }
};

// Terminal prompts on standard input and output. At a console each prompt switches the terminal
// to raw mode for its own duration (restored on every way out); from redirected input it reads
// the next line, trimmed of trailing CR, LF and blanks and of leading blanks.
class Prompter {
  public:
    virtual ~Prompter() = default;
    // Writes the prompt text exactly and reads one line; with `required` an empty line asks again.
    virtual PromptAnswer Line(std::string_view prompt, bool required) = 0;
    // Writes question + "?(y/n)"; an empty answer asks again; the answer lower-cased is yes when
    // it is exactly "y" or "yes", else no. An error gives no, with the error set.
    virtual YesNoAnswer YesNo(std::string_view question) = 0;
    // As Line with required set, but nothing typed is shown at a console.
    virtual PromptAnswer Password(std::string_view prompt) = 0;
};

// The process-wide prompter (replaceable in tests with ScopedOverride<Prompter>).
Prompter& prompter();

}  // namespace tuvo
