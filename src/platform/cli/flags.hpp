#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/cli/command.hpp"

namespace tuvo::cli {

// One flag as the parser and the help page see it: a text flag, or the help switch that every
// command has ("-h", "--help").
struct FlagSpec {
    std::string_view name;
    char shorthand = 0;  // the one-letter form, 0 for none
    std::string help;
    std::string* text = nullptr;  // where a text flag's value goes; null for the help switch
    bool isFileName = false;      // a text flag whose value names a file
};

// The command's own flags (its persistent flags and its help switch), in ascending order of name.
std::vector<FlagSpec> LocalFlags(const Command& command);
// The persistent flags of the command's ancestors, in ascending order of name.
std::vector<FlagSpec> InheritedFlags(const Command& command);
// Every flag the command takes: its own, then the inherited ones.
std::vector<FlagSpec> AllFlags(const Command& command);

struct ParsedFlags {
    Args positional;    // the words that are neither flags nor flag values
    bool help = false;  // the help switch was given
    std::string error;  // the first flag error; empty when all flags parsed
};

// Parses the words after the command path with the command's flags, storing text flag values as
// it goes; flags may stand anywhere, and "--" ends them.
ParsedFlags ParseFlags(const Command& command, const Args& words);

// The index of the first word that is neither a flag nor a flag's value, looking no further than
// "--". A long flag the command does not know is taken to have its value in the next word.
std::optional<std::size_t> FirstPlainWord(const Command& command, const Args& words);

}  // namespace tuvo::cli
