#include "platform/cli/completion.hpp"
#include "platform/cli/completion_tree.hpp"

namespace tuvo::cli {
namespace {

// The body of the autoloaded completion function: the walk down the tree and the choice of what
// to offer; the tables come from the tree. They are not named `commands`, which would hide zsh's
// own table of that name.
constexpr std::string_view kScript = R"script(#compdef @ROOT@
# zsh completion for @ROOT@, generated from its command tree; do not edit.

local -A subcommands flag_choices
subcommands=(
@COMMANDS@)
flag_choices=(
@FLAGS@)
local value_flags=@VALUE_FLAGS@ file_flags=@FILE_FLAGS@
local node=@ROOT_QUOTED@ word cur=${words[CURRENT]} prev=${words[CURRENT-1]}
local -i i args=0
local -a choices names

# Walk the words before the cursor down the command tree.
for (( i = 2; i < CURRENT; i++ )); do
  word=${words[i]}
  names=(${${(f)subcommands[$node]-}%%:*})
  if [[ $value_flags == *" $word "* ]]; then
    (( i++ ))
  elif [[ $word == -- ]]; then
    return 1
  elif [[ $word == -?* ]]; then
    :
  elif [[ $node == @ROOT_QUOTED@ && $word == @HELP_QUOTED@ ]]; then
    :  # takes a command path from the root
  elif (( ${names[(Ie)$word]} )); then
    node+=" $word"
  else
    args=1
    break
  fi
done

if [[ $cur == -*=* && $file_flags == *" ${cur%%=*} "* ]]; then
  compset -P '*='
  _files
elif [[ $value_flags == *" $prev "* ]]; then
  [[ $file_flags == *" $prev "* ]] && _files
elif [[ $cur == -* ]]; then
  choices=(${(f)flag_choices[$node]-})
  _describe -t options option choices
elif (( ! args )); then
  choices=(${(f)subcommands[$node]-})
  _describe -t commands command choices
fi
)script";

// One "name:description" line for _describe; the description stays on its line.
std::string Choice(std::string_view name, std::string_view description) {
    std::string line = std::string(name) + ":";
    for (char c : description) line += c == '\n' ? ' ' : c;
    return line;
}

std::string Entry(std::string_view key, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return "  " + ShellQuoted(key) + " " + ShellQuoted(text) + "\n";
}

}  // namespace

std::string ZshCompletion(const Command& root) {
    const CompletionTree tree = CollectCompletion(root);
    std::string commands, flags;
    for (const CompletionNode& node : tree.nodes) {
        std::vector<std::string> commandLines, flagLines;
        for (const CompletionChoice& choice : node.commands) {
            commandLines.push_back(Choice(choice.name, choice.description));
        }
        for (const FlagSpec& flag : node.flags) {
            for (const std::string& word : FlagWords(flag)) {
                flagLines.push_back(Choice(word, flag.help));
            }
        }
        if (!commandLines.empty()) commands += Entry(node.path, commandLines);
        flags += Entry(node.path, flagLines);
    }
    return PosixShellScript(kScript, tree, commands, flags);
}

}  // namespace tuvo::cli
