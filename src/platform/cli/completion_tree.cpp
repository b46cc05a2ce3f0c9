/*
 * Turns a command tree into the plain lists that the shell scripts are filled from, and supplies
 * the quoting and placeholder filling that puts them there. CollectCompletion walks the tree once,
 * adding a node for each command and gathering the words of value-taking flags for the whole tree.
 * The bash and zsh generators then format the nodes and finish through PosixShellScript, while the
 * fish generator calls Substituted itself.
 */
#include "platform/cli/completion_tree.hpp"

#include <algorithm>

#include "platform/cli/parser.hpp"
#include "platform/cli/usage.hpp"

namespace tuvo::cli {
namespace {

std::string_view NameOf(std::string_view use) {
    return use.substr(0, use.find(' '));
}

std::vector<CompletionChoice> Commands(const Command& command, std::string_view helpCommand) {
    std::vector<CompletionChoice> choices;
    for (const Command* child : ChildrenByName(command)) {
        choices.push_back({std::string(child->Name()), std::string(child->Record().shortDesc)});
    }
    if (!helpCommand.empty()) {
        CompletionChoice help{std::string(helpCommand), std::string(kHelpCommand.shortDesc)};
        // Goes in before the first greater name, which keeps the name order: between "delete" and
        // "keys", "help" lands in the middle. With no greater name it goes last.
        auto at = std::find_if(choices.begin(), choices.end(),
                               [&](const CompletionChoice& c) { return c.name > help.name; });
        choices.insert(at, help);
    }
    return choices;
}

void AddWords(const std::vector<std::string>& words, std::vector<std::string>& list) {
    for (const std::string& word : words) {
        // Commands share inherited flags, so the same words arrive once per command; each is kept
        // once.
        if (std::find(list.begin(), list.end(), word) == list.end()) list.push_back(word);
    }
}

void Collect(const Command& command, std::string_view helpCommand, CompletionTree& tree) {
    CompletionNode node{command.Path(), Commands(command, helpCommand), AllFlags(command)};
    for (const FlagSpec& flag : node.flags) {
        // A null text marks a switch, which takes no value from the next word.
        if (flag.text == nullptr) continue;
        AddWords(FlagWords(flag), tree.valueFlags);
        if (flag.isFileName) AddWords(FlagWords(flag), tree.fileFlags);
    }
    // The node is moved away here, so its flags must be read before this line; adding it before
    // the recursion puts a parent ahead of its children.
    tree.nodes.push_back(std::move(node));
    // The empty name keeps the built-in help command out of every node but the root's.
    for (const Command* child : ChildrenByName(command)) Collect(*child, "", tree);
}

}  // namespace

CompletionTree CollectCompletion(const Command& root) {
    // A real command of the root named like the built-in one takes its place.
    const std::string_view help = NameOf(kHelpCommand.use);
    // An empty name here makes Commands leave the built-in command out.
    CompletionTree tree{
        std::string(root.Name()), root.Child(help) ? "" : std::string(help), {}, {}, {}};
    // The name is passed as a view into the tree being filled, which holds because Collect changes
    // only the tree's lists.
    Collect(root, tree.helpCommand, tree);
    return tree;
}

std::vector<std::string> FlagWords(const FlagSpec& flag) {
    std::vector<std::string> words{"--" + std::string(flag.name)};
    if (flag.shorthand != 0) words.push_back(std::string("-") + flag.shorthand);
    return words;
}

std::string Bracketed(const std::vector<std::string>& words) {
    // The outer blanks let a whole-word match work at both ends; an empty list gives a single
    // blank.
    std::string text = " ";
    for (const std::string& word : words) text += word + " ";
    return text;
}

std::string Substituted(std::string_view script,
                        std::initializer_list<std::pair<std::string_view, std::string>> texts) {
    std::string result;
    result.reserve(script.size());
    std::size_t at = 0;
    while (at < script.size()) {
        // The closing "@" is part of each placeholder, so "@ROOT@" cannot match at the start of
        // "@ROOT_QUOTED@". An "@" that starts no listed placeholder is copied as it is.
        auto placeholder = std::find_if(texts.begin(), texts.end(), [&](const auto& text) {
            return script.substr(at).starts_with(text.first);
        });
        if (placeholder == texts.end()) {
            result += script[at++];
        } else {
            result += placeholder->second;
            at += placeholder->first.size();
        }
    }
    return result;
}

std::string ShellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // Nothing can be escaped inside POSIX single quotes, so the quoting is closed, an
            // escaped quote added and the quoting reopened: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string PosixShellScript(std::string_view script, const CompletionTree& tree,
                             const std::string& commands, const std::string& flags) {
    // The commands and flags texts go in as they are, so the caller must have quoted them already;
    // the other texts, except the bare root name, are quoted here.
    return Substituted(script, {{"@ROOT@", tree.root},
                                {"@ROOT_QUOTED@", ShellQuoted(tree.root)},
                                {"@HELP_QUOTED@", ShellQuoted(tree.helpCommand)},
                                {"@COMMANDS@", commands},
                                {"@FLAGS@", flags},
                                {"@VALUE_FLAGS@", ShellQuoted(Bracketed(tree.valueFlags))},
                                {"@FILE_FLAGS@", ShellQuoted(Bracketed(tree.fileFlags))}});
}

std::string FishQuoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        // Unlike in POSIX quotes, the escape stays inside the quotes: it's becomes 'it\'s'.
        if (c == '\\' || c == '\'') quoted += '\\';
        quoted += c == '\n' ? ' ' : c;
    }
    return quoted + "'";
}

}  // namespace tuvo::cli
