#include "platform/cli/completion.hpp"
#include "platform/cli/completion_tree.hpp"

namespace tuvo::cli {
namespace {

std::string Names(const std::vector<CompletionChoice>& choices) {
    std::string names;
    for (const CompletionChoice& choice : choices)
        names += (names.empty() ? "" : " ") + choice.name;
    return names;
}

std::string Words(const std::vector<FlagSpec>& flags) {
    std::string words;
    for (const FlagSpec& flag : flags) {
        for (const std::string& word : FlagWords(flag)) words += (words.empty() ? "" : " ") + word;
    }
    return words;
}

std::string Entry(std::string_view key, std::string_view value) {
    return "        [" + ShellQuoted(key) + "]=" + ShellQuoted(value) + "\n";
}

std::string Tables(const CompletionTree& tree) {
    std::string commands, flags;
    for (const CompletionNode& node : tree.nodes) {
        if (!node.commands.empty()) commands += Entry(node.path, Names(node.commands));
        flags += Entry(node.path, Words(node.flags));
    }
    return "    local -A commands=(\n" + commands + "    )\n" + "    local -A flags=(\n" + flags +
           "    )\n" + "    local value_flags=" + ShellQuoted(Bracketed(tree.valueFlags)) +
           " file_flags=" + ShellQuoted(Bracketed(tree.fileFlags)) + "\n";
}

}  // namespace

std::string BashCompletion(const Command& root) {
    const CompletionTree tree = CollectCompletion(root);
    const std::string function = "_" + tree.root;
    return "# bash completion for " + tree.root +
           "                          -*- shell-script -*-\n"
           "# Generated from the command tree of " +
           tree.root +
           "; do not edit.\n"
           "\n" +
           function +
           "()\n"
           "{\n" +
           Tables(tree) + "    local node=" + ShellQuoted(tree.root) +
           " word i args=0\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "\n"
           "    # Walk the words before the cursor down the command tree. Since \"=\" breaks "
           "words,\n"
           "    # \"--flag=value\" comes as three.\n"
           "    for (( i = 1; i < COMP_CWORD; i++ )); do\n"
           "        word=${COMP_WORDS[i]}\n"
           "        if [[ $value_flags == *\" $word \"* ]]; then\n"
           "            (( i++ ))\n"
           "            [[ ${COMP_WORDS[i]} == = ]] && (( i++ ))\n"
           "        elif [[ $word == = ]]; then\n"
           "            (( i++ ))\n"
           "        elif [[ $word == -- ]]; then\n"
           "            return\n"
           "        elif [[ $word == -?* ]]; then\n"
           "            :\n"
           "        elif [[ $node == " +
           ShellQuoted(tree.root) + " && $word == " + ShellQuoted(tree.helpCommand) +
           " ]]; then\n"
           "            :  # takes a command path from the root\n"
           "        elif [[ \" ${commands[$node]-} \" == *\" $word \"* ]]; then\n"
           "            node+=\" $word\"\n"
           "        else\n"
           "            args=1\n"
           "            break\n"
           "        fi\n"
           "    done\n"
           "\n"
           "    if [[ $cur == = ]]; then\n"
           "        cur=\n"
           "    elif [[ $prev == = ]]; then\n"
           "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
           "    fi\n"
           "    if [[ $value_flags == *\" $prev \"* ]]; then\n"
           "        if [[ $file_flags == *\" $prev \"* ]]; then\n"
           "            compopt -o filenames\n"
           "            mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
           "        fi\n"
           "    elif [[ $cur == -* ]]; then\n"
           "        mapfile -t COMPREPLY < <(compgen -W \"${flags[$node]-}\" -- \"$cur\")\n"
           "    elif (( ! args )); then\n"
           "        mapfile -t COMPREPLY < <(compgen -W \"${commands[$node]-}\" -- \"$cur\")\n"
           "    fi\n"
           "}\n"
           "\n"
           "complete -F " +
           function + " " + tree.root + "\n";
}

}  // namespace tuvo::cli
