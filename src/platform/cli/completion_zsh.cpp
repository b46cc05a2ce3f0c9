#include "platform/cli/completion.hpp"
#include "platform/cli/completion_tree.hpp"

namespace tuvo::cli {
namespace {

// One "name:description" line for _describe; the description stays on its line.
std::string Choice(std::string_view name, std::string_view description) {
    std::string line = std::string(name) + ":";
    for (char c : description) line += c == '\n' ? ' ' : c;
    return line;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

std::string Entry(std::string_view key, const std::vector<std::string>& lines) {
    return "  " + ShellQuoted(key) + " " + ShellQuoted(Lines(lines)) + "\n";
}

std::string Tables(const CompletionTree& tree) {
    std::string commands, flags;
    for (const CompletionNode& node : tree.nodes) {
        std::vector<std::string> choices;
        for (const CompletionChoice& c : node.commands)
            choices.push_back(Choice(c.name, c.description));
        if (!choices.empty()) commands += Entry(node.path, choices);
        std::vector<std::string> flagChoices;
        for (const FlagSpec& flag : node.flags) {
            for (const std::string& word : FlagWords(flag))
                flagChoices.push_back(Choice(word, flag.help));
        }
        flags += Entry(node.path, flagChoices);
    }
    return "local -A commands flags\n"
           "commands=(\n" +
           commands +
           ")\n"
           "flags=(\n" +
           flags +
           ")\n"
           "local value_flags=" +
           ShellQuoted(Bracketed(tree.valueFlags)) +
           " file_flags=" + ShellQuoted(Bracketed(tree.fileFlags)) + "\n";
}

}  // namespace

std::string ZshCompletion(const Command& root) {
    const CompletionTree tree = CollectCompletion(root);
    return "#compdef " + tree.root +
           "\n"
           "# zsh completion for " +
           tree.root +
           ", generated from its command tree; do not edit.\n"
           "\n" +
           Tables(tree) + "local node=" + ShellQuoted(tree.root) +
           " word cur=${words[CURRENT]} prev=${words[CURRENT-1]}\n"
           "local -i i args=0\n"
           "local -a choices\n"
           "\n"
           "# Walk the words before the cursor down the command tree.\n"
           "for (( i = 2; i < CURRENT; i++ )); do\n"
           "  word=${words[i]}\n"
           "  if [[ $value_flags == *\" $word \"* ]]; then\n"
           "    (( i++ ))\n"
           "  elif [[ $word == -- ]]; then\n"
           "    return 1\n"
           "  elif [[ $word == -?* ]]; then\n"
           "    :\n"
           "  elif [[ $node == " +
           ShellQuoted(tree.root) + " && $word == " + ShellQuoted(tree.helpCommand) +
           " ]]; then\n"
           "    :  # takes a command path from the root\n"
           "  elif (( ${${${(f)commands[$node]-}%%:*}[(Ie)$word]} )); then\n"
           "    node+=\" $word\"\n"
           "  else\n"
           "    args=1\n"
           "    break\n"
           "  fi\n"
           "done\n"
           "\n"
           "if [[ $cur == -*=* && $file_flags == *\" ${cur%%=*} \"* ]]; then\n"
           "  compset -P '*='\n"
           "  _files\n"
           "elif [[ $value_flags == *\" $prev \"* ]]; then\n"
           "  [[ $file_flags == *\" $prev \"* ]] && _files\n"
           "elif [[ $cur == -* ]]; then\n"
           "  choices=(${(f)flags[$node]-})\n"
           "  _describe -t options option choices\n"
           "elif (( ! args )); then\n"
           "  choices=(${(f)commands[$node]-})\n"
           "  _describe -t commands command choices\n"
           "fi\n";
}

}  // namespace tuvo::cli
