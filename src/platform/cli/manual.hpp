#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/cli/command.hpp"

// The manual page of a command tree, drawn from the same records as its help pages, so the two
// cannot disagree.

namespace tuvo::cli {

// A tagged paragraph: the term in bold, then its text indented below it.
struct ManualEntry {
    std::string term;
    std::string text;
};

// A section that the command tree knows nothing of (files, environment, exit statuses).
struct ManualSection {
    std::string heading;
    std::string text;                  // paragraphs separated by empty lines; may be empty
    std::vector<ManualEntry> entries;  // after the text
};

struct ManualPage {
    std::string_view version;
    std::string_view date;                // of the release, as YYYY-MM-DD
    std::string description;              // paragraphs after the root's own description
    std::vector<ManualSection> sections;  // after OPTIONS, in this order
};

// The page of the root command in section 1, in roff with the man(7) macros: NAME, SYNOPSIS and
// DESCRIPTION from the root's record; COMMANDS with every command below the root (depth first, in
// name order as the help pages list them) under its usage lines; OPTIONS with the root's flags,
// which every command takes; then the page's own sections.
std::string ManPage(const Command& root, const ManualPage& page);

}  // namespace tuvo::cli
