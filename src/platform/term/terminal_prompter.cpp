/*
 * Asks for a line, a password or a yes/no answer and gives back either the text or an error
 * message. The public prompts differ in the flags they pass to Ask, which chooses raw-mode editing
 * for a terminal and plain line reading otherwise. Both paths read from the same input_, so bytes
 * left in its buffer by one prompt are there for the next. A required prompt repeats until its
 * text is not empty, unless an error or the end of input stops it.
 */
#include "platform/term/terminal_prompter.hpp"

#include <string>
#include <system_error>

#include "platform/core/io.hpp"
#include "platform/term/answers.hpp"
#include "platform/term/console.hpp"
#include "platform/term/line_editor.hpp"
#include "platform/term/raw_mode.hpp"
#include "platform/term/terminal_io.hpp"

namespace tuvo {
namespace {

PromptAnswer Failure(std::string_view error) {
    return {std::nullopt, std::string(error)};
}

PromptAnswer SystemFailure(std::string_view what, int errorNumber) {
    // The number must be an operating system error code, since system_category looks up its
    // message.
    return Failure(std::string(what) + ": " + std::system_category().message(errorNumber));
}

}  // namespace

TerminalPrompter::TerminalPrompter(int inputFd, int outputFd)
    : input_(inputFd), outputFd_(outputFd) {}

PromptAnswer TerminalPrompter::Line(std::string_view prompt, bool required) {
    return Ask(prompt, required, false);
}

PromptAnswer TerminalPrompter::Password(std::string_view prompt) {
    return Ask(prompt, true, true);
}

YesNoAnswer TerminalPrompter::YesNo(std::string_view question) {
    // The question comes without its question mark: "Proceed" is shown as "Proceed?(y/n)". An
    // empty reply asks again.
    const PromptAnswer answer = Ask(std::string(question) + "?(y/n)", true, false);
    // This false is no answer; the error text tells it from a real no.
    if (!answer.ok()) return {false, answer.error};
    return {IsYesAnswer(*answer.value), ""};
}

PromptAnswer TerminalPrompter::Ask(std::string_view prompt, bool required, bool hidden) {
    // What was printed before the prompt goes out first, still with the terminal's own line ends.
    out().flush();
    if (IsTerminal(input_.fd())) return AskAtConsole(prompt, required, hidden);
    // `hidden` is not passed on, as this path echoes nothing of what it reads.
    return AskRedirected(prompt, required);
}

PromptAnswer TerminalPrompter::AskAtConsole(std::string_view prompt, bool required, bool hidden) {
    RawMode rawMode;
    if (std::string error; !rawMode.Enter(input_.fd(), error)) {
        return Failure("Cannot switch the console to raw mode: " + error);
    }
    for (;;) {
        // Each attempt starts with a new editor, so no text or status carries over, and the width
        // is measured again.
        LineEditor editor(prompt, TerminalColumns(outputFd_), hidden);
        if (int error = WriteAll(outputFd_, editor.TakeOutput())) {
            return SystemFailure("Cannot write to the console", error);
        }
        while (editor.status() == LineEditor::Status::Editing) {
            const InputBuffer::Byte byte = input_.Next();
            if (byte.status == ReadStatus::EndOfInput) return Failure(kEndOfInputError);
            if (byte.status == ReadStatus::Failed) {
                return SystemFailure("Cannot read from the console", byte.errorNumber);
            }
            editor.Feed(byte.value);
            // A paste arrives in one read: its echo is written once, not byte by byte.
            if (editor.status() != LineEditor::Status::Editing || !input_.HasBuffered()) {
                // Once the status leaves Editing this must run even with bytes still buffered, or
                // the editor's last output would be lost when the loop ends.
                if (int error = WriteAll(outputFd_, editor.TakeOutput())) {
                    return SystemFailure("Cannot write to the console", error);
                }
            }
        }
        switch (editor.status()) {
            case LineEditor::Status::Interrupted:
                return Failure(kInterruptedError);
            case LineEditor::Status::EndOfFile:
                return Failure(kCtrlDError);
            default:
                break;
        }
        std::string text = editor.Text();
        if (!text.empty() || !required) return {std::move(text), ""};
    }
}

PromptAnswer TerminalPrompter::AskRedirected(std::string_view prompt, bool required) {
    for (;;) {
        out() << prompt;
        out().flush();
        const InputBuffer::Line line = input_.NextLine();
        if (line.status == ReadStatus::EndOfInput) return Failure(kEndOfInputError);
        if (line.status == ReadStatus::Failed) {
            return SystemFailure("Cannot read standard input", line.errorNumber);
        }
        // Trimming comes before the test for empty, so a line that trims to nothing is asked for
        // again when an answer is required.
        std::string answer(TrimRedirectedLine(line.text));
        if (!answer.empty() || !required) return {std::move(answer), ""};
    }
}

}  // namespace tuvo
