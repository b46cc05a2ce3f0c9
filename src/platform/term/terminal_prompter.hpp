#pragma once

#include <string_view>

#include "platform/term/input_buffer.hpp"
#include "platform/term/prompt.hpp"

namespace tuvo {

// The prompts on real file descriptors. When the input is a terminal each prompt edits its line
// in raw mode and talks to the terminal on `outputFd`; otherwise it writes the prompt to out()
// and takes the next line of input. All prompts of one object share one input buffer.
class TerminalPrompter final : public Prompter {
  public:
    TerminalPrompter(int inputFd, int outputFd);

    PromptAnswer Line(std::string_view prompt, bool required) override;
    YesNoAnswer YesNo(std::string_view question) override;
    PromptAnswer Password(std::string_view prompt) override;

  private:
    PromptAnswer Ask(std::string_view prompt, bool required, bool hidden);
    PromptAnswer AskAtConsole(std::string_view prompt, bool required, bool hidden);
    PromptAnswer AskRedirected(std::string_view prompt, bool required);
    InputBuffer input_;
    int outputFd_;
};

}  // namespace tuvo
