#include "platform/cli/completion.hpp"
#include "platform/cli/completion_tree.hpp"

namespace tuvo::cli {
namespace {

std::string QuotedList(const std::vector<std::string>& words) {
    std::string list;
    for (const std::string& word : words) list += " " + FishQuoted(word);
    return list;
}

// The function that finds where the cursor stands: it prints the command path of the words
// before it, then "args" on a second line once a word that names no command has been given.
std::string PositionFunction(const CompletionTree& tree, const std::string& prefix) {
    std::vector<std::string> paths;
    for (const CompletionNode& node : tree.nodes) paths.push_back(node.path);
    return "function " + prefix +
           "_position\n"
           "    set -l nodes" +
           QuotedList(paths) +
           "\n"
           "    set -l words (commandline -opc)\n"
           "    set -e words[1]\n"
           "    set -l node " +
           FishQuoted(tree.root) +
           "\n"
           "    set -l value 0\n"
           "    for word in $words\n"
           "        if test $value -eq 1\n"
           "            set value 0\n"
           "        else if contains -- $word" +
           QuotedList(tree.valueFlags) +
           "\n"
           "            set value 1\n"
           "        else if test \"$word\" = --\n"
           "            return\n"
           "        else if string match -q -- '-?*' $word\n"
           "            continue\n"
           "        else if test \"$node\" = " +
           FishQuoted(tree.root) + " -a \"$word\" = " + FishQuoted(tree.helpCommand) +
           "\n"
           "            continue  # takes a command path from the root\n"
           "        else if contains -- \"$node $word\" $nodes\n"
           "            set node \"$node $word\"\n"
           "        else\n"
           "            printf '%s\\nargs\\n' $node\n"
           "            return\n"
           "        end\n"
           "    end\n"
           "    echo $node\n"
           "end\n"
           "\n"
           "function " +
           prefix +
           "_commands_at --argument-names node\n"
           "    set -l position (" +
           prefix +
           "_position)\n"
           "    test (count $position) -eq 1 -a \"$position[1]\" = \"$node\"\n"
           "end\n"
           "\n"
           "function " +
           prefix +
           "_flags_at --argument-names node\n"
           "    set -l position (" +
           prefix +
           "_position)\n"
           "    test \"$position[1]\" = \"$node\"\n"
           "end\n";
}

std::string FlagLine(const std::string& complete, const std::string& condition,
                     const FlagSpec& flag) {
    std::string line = complete + " -n " + condition;
    if (flag.shorthand != 0) line += " -s " + std::string(1, flag.shorthand);
    line += " -l " + FishQuoted(flag.name);
    if (flag.text != nullptr) line += flag.isFileName ? " -r -F" : " -r";
    return line + " -d " + FishQuoted(flag.help) + "\n";
}

std::string Completions(const CompletionTree& tree, const std::string& prefix) {
    const std::string complete = "complete -c " + FishQuoted(tree.root);
    std::string lines = complete + " -f\n";
    for (const CompletionNode& node : tree.nodes) {
        const std::string at = FishQuoted(node.path);
        for (const CompletionChoice& choice : node.commands) {
            lines += complete + " -n " + FishQuoted(prefix + "_commands_at " + at) + " -a " +
                     FishQuoted(choice.name) + " -d " + FishQuoted(choice.description) + "\n";
        }
        for (const FlagSpec& flag : node.flags) {
            lines += FlagLine(complete, FishQuoted(prefix + "_flags_at " + at), flag);
        }
    }
    return lines;
}

}  // namespace

std::string FishCompletion(const Command& root) {
    const CompletionTree tree = CollectCompletion(root);
    const std::string prefix = "__" + tree.root;
    return "# fish completion for " + tree.root +
           ", generated from its command tree; do not edit.\n"
           "\n" +
           PositionFunction(tree, prefix) + "\n" + Completions(tree, prefix);
}

}  // namespace tuvo::cli
