#include "platform/cli/completion.hpp"
#include "platform/cli/completion_tree.hpp"

namespace tuvo::cli {
namespace {

// The walk down the tree and the choice of what to offer; the tables come from the tree.
constexpr std::string_view kScript =
    R"script(# bash completion for @ROOT@                          -*- shell-script -*-
# Generated from the command tree of @ROOT@; do not edit.

_@ROOT@()
{
    local -A commands=(
@COMMANDS@    )
    local -A flags=(
@FLAGS@    )
    local value_flags=@VALUE_FLAGS@ file_flags=@FILE_FLAGS@
    local node=@ROOT_QUOTED@ word i args=0
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}

    # Walk the words before the cursor down the command tree. Since "=" breaks words,
    # "--flag=value" comes as three.
    for (( i = 1; i < COMP_CWORD; i++ )); do
        word=${COMP_WORDS[i]}
        if [[ $value_flags == *" $word "* ]]; then
            (( i++ ))
            [[ ${COMP_WORDS[i]} == = ]] && (( i++ ))
        elif [[ $word == = ]]; then
            (( i++ ))
        elif [[ $word == -- ]]; then
            return
        elif [[ $word == -?* ]]; then
            :
        elif [[ $node == @ROOT_QUOTED@ && $word == @HELP_QUOTED@ ]]; then
            :  # takes a command path from the root
        elif [[ " ${commands[$node]-} " == *" $word "* ]]; then
            node+=" $word"
        else
            args=1
            break
        fi
    done

    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi
    if [[ $value_flags == *" $prev "* ]]; then
        if [[ $file_flags == *" $prev "* ]]; then
            compopt -o filenames
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        fi
    elif [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${flags[$node]-}" -- "$cur")
    elif (( ! args )); then
        mapfile -t COMPREPLY < <(compgen -W "${commands[$node]-}" -- "$cur")
    fi
}

complete -F _@ROOT@ @ROOT@
)script";

std::string Joined(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

std::string Entry(std::string_view key, const std::vector<std::string>& words) {
    return "        [" + ShellQuoted(key) + "]=" + ShellQuoted(Joined(words)) + "\n";
}

}  // namespace

std::string BashCompletion(const Command& root) {
    const CompletionTree tree = CollectCompletion(root);
    std::string commands, flags;
    for (const CompletionNode& node : tree.nodes) {
        std::vector<std::string> names, words;
        for (const CompletionChoice& choice : node.commands) names.push_back(choice.name);
        for (const FlagSpec& flag : node.flags) {
            for (const std::string& word : FlagWords(flag)) words.push_back(word);
        }
        if (!names.empty()) commands += Entry(node.path, names);
        flags += Entry(node.path, words);
    }
    return PosixShellScript(kScript, tree, commands, flags);
}

}  // namespace tuvo::cli
