#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cli/command.hpp"
#include "platform/cli/flags.hpp"

// What the completion scripts of every shell are made from.

namespace tuvo::cli {

struct CompletionChoice {
    std::string name;
    std::string description;
};

struct CompletionNode {
    std::string path;                        // the command path, from the root's name
    std::vector<CompletionChoice> commands;  // its sub-commands, in name order
    std::vector<FlagSpec> flags;             // every flag it takes, its own first
};

struct CompletionTree {
    std::string root;                     // the root's name
    std::string helpCommand;              // the built-in help command's name; empty if shadowed
    std::vector<CompletionNode> nodes;    // every command, depth first, the root first
    std::vector<std::string> valueFlags;  // the words of flags whose value is the next word
    std::vector<std::string> fileFlags;   // the words of those whose value names a file
};

CompletionTree CollectCompletion(const Command& root);

// "--name", and "-x" when the flag has a one-letter form.
std::vector<std::string> FlagWords(const FlagSpec& flag);

// The words joined by blanks, with a blank before and after, for matching *" word "* in a shell.
std::string Bracketed(const std::vector<std::string>& words);

// The script with every placeholder in it replaced by its text, in one pass: a text put in is
// never searched for placeholders.
std::string Substituted(std::string_view script,
                        std::initializer_list<std::pair<std::string_view, std::string>> texts);

// The text in POSIX single quotes, which bash and zsh read back unchanged.
std::string ShellQuoted(std::string_view text);

// A bash or zsh script with its placeholders filled in: the tree's root and help command, the
// command and flag tables as the script's shell writes them, and the flags that take a value or a
// file name.
std::string PosixShellScript(std::string_view script, const CompletionTree& tree,
                             const std::string& commands, const std::string& flags);
// The text in fish's single quotes, where a backslash and a quote are escaped; a line end, which
// no completion shows, becomes a blank.
std::string FishQuoted(std::string_view text);

}  // namespace tuvo::cli
