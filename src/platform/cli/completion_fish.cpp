#include "platform/cli/completion.hpp"
#include "platform/cli/completion_tree.hpp"

namespace tuvo::cli {
namespace {

// __ROOT_position finds where the cursor stands: it prints the command path of the words before
// it, then "args" on a second line once a word that names no command has been given. The
// `complete` lines that follow ask it whether their command is the one at the cursor.
constexpr std::string_view kScript =
    R"script(# fish completion for @ROOT@, generated from its command tree; do not edit.

function __@ROOT@_position
    set -l nodes@NODES@
    set -l words (commandline -opc)
    set -e words[1]
    set -l node @ROOT_QUOTED@
    set -l value 0
    for word in $words
        if test $value -eq 1
            set value 0
        else if contains -- $word@VALUE_FLAGS@
            set value 1
        else if test "$word" = --
            return
        else if string match -q -- '-?*' $word
            continue
        else if test "$node" = @ROOT_QUOTED@ -a "$word" = @HELP_QUOTED@
            continue  # takes a command path from the root
        else if contains -- "$node $word" $nodes
            set node "$node $word"
        else
            printf '%s\nargs\n' $node
            return
        end
    end
    echo $node
end

function __@ROOT@_commands_at --argument-names node
    set -l position (__@ROOT@_position)
    test (count $position) -eq 1 -a "$position[1]" = "$node"
end

function __@ROOT@_flags_at --argument-names node
    set -l position (__@ROOT@_position)
    test "$position[1]" = "$node"
end

complete -c @ROOT_QUOTED@ -f
@COMPLETIONS@)script";

std::string QuotedList(const std::vector<std::string>& words) {
    std::string list;
    for (const std::string& word : words) list += " " + FishQuoted(word);
    return list;
}

std::string FlagOptions(const FlagSpec& flag) {
    std::string options;
    if (flag.shorthand != 0) options += " -s " + std::string(1, flag.shorthand);
    options += " -l " + FishQuoted(flag.name);
    if (flag.text != nullptr) options += flag.isFileName ? " -r -F" : " -r";
    return options;
}

std::string Completions(const CompletionTree& tree) {
    const std::string complete = "complete -c " + FishQuoted(tree.root);
    const std::string prefix = "__" + tree.root;
    std::string lines;
    for (const CompletionNode& node : tree.nodes) {
        const std::string at = FishQuoted(node.path);
        for (const CompletionChoice& choice : node.commands) {
            lines += complete + " -n " + FishQuoted(prefix + "_commands_at " + at) + " -a " +
                     FishQuoted(choice.name) + " -d " + FishQuoted(choice.description) + "\n";
        }
        for (const FlagSpec& flag : node.flags) {
            lines += complete + " -n " + FishQuoted(prefix + "_flags_at " + at) +
                     FlagOptions(flag) + " -d " + FishQuoted(flag.help) + "\n";
        }
    }
    return lines;
}

}  // namespace

std::string FishCompletion(const Command& root) {
    const CompletionTree tree = CollectCompletion(root);
    std::vector<std::string> paths;
    for (const CompletionNode& node : tree.nodes) paths.push_back(node.path);
    return Substituted(kScript, {{"@ROOT@", tree.root},
                                 {"@ROOT_QUOTED@", FishQuoted(tree.root)},
                                 {"@HELP_QUOTED@", FishQuoted(tree.helpCommand)},
                                 {"@NODES@", QuotedList(paths)},
                                 {"@VALUE_FLAGS@", QuotedList(tree.valueFlags)},
                                 {"@COMPLETIONS@", Completions(tree)}});
}

}  // namespace tuvo::cli
