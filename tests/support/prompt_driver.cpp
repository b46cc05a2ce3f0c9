// Asks the prompts named on the command line, in order, and prints the outcome of each on a line
// of its own: "answer: [text]", "yes", "no" or "error: <text>". With --print-pid it first prints
// "pid <number>" so that a test can send it signals.
//
//   prompt_driver [--print-pid] line:<prompt> | optional:<prompt> | password:<prompt> |
//                 yesno:<question> ...

#include <unistd.h>

#include <iostream>
#include <string>
#include <string_view>

#include "platform/core/io.hpp"
#include "platform/term/prompt.hpp"

namespace {

std::string Outcome(const tuvo::PromptAnswer& answer) {
    return answer.ok() ? "answer: [" + *answer.value + "]" : "error: " + answer.error;
}

std::string Outcome(const tuvo::YesNoAnswer& answer) {
    if (!answer.ok()) return "error: " + answer.error;
    return answer.yes ? "yes" : "no";
}

bool Ask(std::string_view step) {
    const std::size_t colon = step.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view kind = step.substr(0, colon);
    const std::string_view text = step.substr(colon + 1);
    tuvo::Prompter& prompter = tuvo::prompter();
    std::string outcome;
    if (kind == "line") {
        outcome = Outcome(prompter.Line(text, true));
    } else if (kind == "optional") {
        outcome = Outcome(prompter.Line(text, false));
    } else if (kind == "password") {
        outcome = Outcome(prompter.Password(text));
    } else if (kind == "yesno") {
        outcome = Outcome(prompter.YesNo(text));
    } else {
        return false;
    }
    tuvo::out() << outcome << std::endl;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    if (argc > 1 && std::string_view(argv[1]) == "--print-pid") {
        tuvo::out() << "pid " << getpid() << std::endl;
        first = 2;
    }
    for (int i = first; i < argc; ++i) {
        if (!Ask(argv[i])) {
            std::cerr << "usage: prompt_driver [--print-pid] "
                         "(line|optional|password|yesno):<text>...\n";
            return 2;
        }
    }
    return 0;
}
