/*
 * Runs one command line against a command tree. Execute wraps the root in a short-lived
 * CommandLine, whose Locate takes command words out of the arguments until a word names no child.
 * ParseFlags then handles what is left, and the outcome is an error on err(), a help page on
 * out(), or the before-run routines followed by the command. Flags are parsed only after the
 * command is found, because the accepted flags depend on it.
 */
#include "platform/cli/parser.hpp"

#include <ostream>

#include "platform/cli/flags.hpp"
#include "platform/cli/quote.hpp"
#include "platform/cli/suggest.hpp"
#include "platform/cli/usage.hpp"
#include "platform/core/io.hpp"

namespace tuvo::cli {
namespace {

struct Location {
    const Command* command;
    Args rest;                               // the arguments without the command words
    std::optional<std::string> unknownWord;  // a first word that names no command of the root
};

class CommandLine {
  public:
    // The help command has the root as its parent but is not among the root's children, so
    // ChildNamed has to look for it separately. Its action holds `this`, so the object must stay
    // in place while a command runs.
    explicit CommandLine(Command& root) : root_(root), help_(kHelpCommand, &root) {
        help_.SetAction([this](const Args& words) { ShowHelpTopic(words); });
    }

    std::optional<std::string> Execute(const Args& args) const {
        Location found = Locate(args);
        if (found.unknownWord) {
            std::string message = UnknownCommandMessage(*found.unknownWord);
            err() << "Error: " << message << "\nRun '" << root_.Path() << " --help' for usage.\n";
            return message;
        }
        const Command& command = *found.command;
        ParsedFlags flags = ParseFlags(command, found.rest);
        // A flag error is handled before the help switch, so a bad flag gives the error and usage
        // even when --help was also given.
        if (!flags.error.empty()) {
            err() << "Error: " << flags.error << "\n" << UsageBlock(command);
            return flags.error;
        }
        if (flags.help || !command.Runnable()) {
            out() << HelpPage(command);
            return std::nullopt;
        }
        // Help and error cases have already returned here, so these routines run only when the
        // command itself is about to.
        for (BeforeRun routine : root_.BeforeRunRoutines()) routine();
        command.Run(flags.positional);
        return std::nullopt;
    }

  private:
    // The built-in help command answers to "help" at the root unless a real command has the name.
    const Command* ChildNamed(const Command& parent, std::string_view word) const {
        if (const Command* child = parent.Child(word)) return child;
        return &parent == &root_ && word == help_.Name() ? &help_ : nullptr;
    }

    // Each pass removes one word, so the loop ends. The search restarts with the child just found,
    // since its flags decide which words are flag values. For "remote add x", where "add" has no
    // children, "remote" and "add" are taken out and "x" stays in `rest` as an argument.
    Location Locate(const Args& args) const {
        Location location{&root_, args, std::nullopt};
        while (std::optional<std::size_t> index =
                   FirstPlainWord(*location.command, location.rest)) {
            const std::string& word = location.rest[*index];
            const Command* child = ChildNamed(*location.command, word);
            if (child == nullptr) {
                if (location.command == &root_) location.unknownWord = word;
                break;
            }
            location.rest.erase(location.rest.begin() + static_cast<std::ptrdiff_t>(*index));
            location.command = child;
        }
        return location;
    }

    std::string UnknownCommandMessage(std::string_view word) const {
        std::string message = "unknown command " + Quoted(word) + " for " + Quoted(root_.Path());
        std::vector<std::string> suggestions = Suggestions(root_, word);
        if (!suggestions.empty()) {
            message += "\n\nDid you mean this?\n";
            for (const std::string& name : suggestions) message += "\t" + name + "\n";
        }
        return message;
    }

    // The topic is looked up from the root again, so no words at all give the root's page. Words
    // left over below the root are ignored here.
    void ShowHelpTopic(const Args& words) const {
        Location topic = Locate(words);
        if (!topic.unknownWord) {
            out() << HelpPage(*topic.command);
            return;
        }
        err() << UnknownTopicReport(words);
    }

    std::string UnknownTopicReport(const Args& words) const {
        std::string report = "Unknown help topic [";
        for (std::size_t i = 0; i < words.size(); ++i) {
            report += (i > 0 ? " " : "") + BackQuoted(words[i]);
        }
        return report + "]." + UsageBlock(root_);
    }

    Command& root_;
    Command help_;
};

}  // namespace

std::optional<std::string> Execute(Command& root, const Args& args) {
    return CommandLine(root).Execute(args);
}

}  // namespace tuvo::cli
