/*
 * Puts the wizard's questions to the shared prompter and hands back plain answers; a failed prompt
 * ends the program here, so callers need no error path.
 */
#include "setup/ask.hpp"

#include <utility>

#include "platform/core/exit.hpp"
#include "platform/term/prompt.hpp"

namespace tuvo {
namespace {

std::string AnswerOrExit(PromptAnswer answer) {
    // Exit must not return, as the value is read right after.
    if (!answer.ok()) Exit(0);
    return std::move(*answer.value);
}

}  // namespace

std::string AskLine(std::string_view prompt) {
    return AnswerOrExit(prompter().Line(prompt, true));
}

std::string AskSecret(std::string_view prompt) {
    return AnswerOrExit(prompter().Password(prompt));
}

bool AskYesNo(std::string_view question) {
    YesNoAnswer answer = prompter().YesNo(question);
    if (!answer.ok()) Exit(0);
    return answer.yes;
}

}  // namespace tuvo
