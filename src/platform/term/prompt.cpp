#include "platform/term/prompt.hpp"

#include "platform/core/seam.hpp"
#include "platform/term/terminal_io.hpp"
#include "platform/term/terminal_prompter.hpp"

namespace tuvo {

Prompter& prompter() {
    // One for the process, so every prompt reads standard input through the same buffer.
    static TerminalPrompter real(kStandardInput, kStandardOutput);
    return Current<Prompter>(real);
}

}  // namespace tuvo
