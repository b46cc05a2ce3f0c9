/*
 * Builds help text from a command's record, flags and children. HelpPage hands over to the
 * command's effective layout if there is one; otherwise DescriptionAndUsage puts the description
 * before UsageBlock, which joins the sections. A section function returns an empty string when it
 * has nothing to show, and UsageBlock relies on that to leave the section out. UsageLines,
 * ChildrenByName and Description also feed the manual page, so changing them changes both outputs.
 */
#include "platform/cli/usage.hpp"

#include <algorithm>
#include <string_view>

#include "platform/cli/flags.hpp"

namespace tuvo::cli {
namespace {

// Names and paths in the command lists are padded to at least this width.
constexpr std::size_t kMinimumPadding = 11;
// The gap between the longest flag and the help texts.
constexpr std::string_view kFlagHelpGap = "   ";

// Text already at or over the width comes back whole, never cut, so callers measure their widest
// entry first.
std::string PaddedTo(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    std::size_t first = text.find_first_not_of(kBlanks);
    // Text made only of blanks ends here; passing npos on to substr as a start would throw.
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

bool HasListedChildren(const Command& command) {
    const auto& children = command.Children();
    return std::any_of(children.begin(), children.end(),
                       [](const auto& child) { return child->Listed(); });
}

// The width of a command list column: the longest of all the siblings, but at least 11.
template <class Measure>
std::size_t ColumnWidth(const Command& parent, Measure measure) {
    std::size_t width = kMinimumPadding;
    // Children that a list later skips are measured too, so a long unlisted name still widens the
    // column.
    for (const auto& child : parent.Children()) width = std::max(width, measure(*child));
    return width;
}

// The record's `use` begins with the command's own name, so only the parent's path goes in front:
// parent "app remote" and use "add <name>" give "app remote add <name> [flags]". A `use` that
// already contains "[flags]" keeps it where it stands. The manual page cuts the command path off
// the front of this line, so the line must go on starting with it.
std::string UseLine(const Command& command) {
    std::string line = command.Parent() ? command.Parent()->Path() + " " : "";
    line += command.Record().use;
    if (line.find("[flags]") == std::string::npos) line += " [flags]";
    return line;
}

std::string UsageSection(const Command& command) {
    std::string lines;
    for (const std::string& line : UsageLines(command)) lines += "  " + line + "\n";
    return lines.empty() ? "" : "Usage:\n" + lines;
}

std::string AvailableCommandsSection(const Command& command) {
    std::size_t width = ColumnWidth(command, [](const Command& c) { return c.Name().size(); });
    std::string lines;
    for (const Command* child : ChildrenByName(command)) {
        if (!child->Listed()) continue;
        lines += "  " + PaddedTo(std::string(child->Name()), width) + " " +
                 std::string(child->Record().shortDesc) + "\n";
    }
    return lines.empty() ? "" : "Available Commands:\n" + lines;
}

// Without a shorthand, six spaces take the place of "  -h, ", so the long names line up in one
// column.
std::string FlagPart(const FlagSpec& flag) {
    std::string part = flag.shorthand != 0 ? std::string("  -") + flag.shorthand + ", --"
                                           : std::string("      --");
    part += flag.name;
    if (flag.text != nullptr) part += " string";
    return part;
}

std::string FlagSection(std::string_view heading, const std::vector<FlagSpec>& flags) {
    if (flags.empty()) return "";
    std::size_t width = 0;
    // The first pass finds the widest flag and the second pads to it. "  -h, --help" has 12 bytes
    // and "      --config string" has 21, so the former gets 9 spaces before the gap.
    for (const FlagSpec& flag : flags) width = std::max(width, FlagPart(flag).size());
    std::string section = std::string(heading) + ":\n";
    for (const FlagSpec& flag : flags) {
        section += PaddedTo(FlagPart(flag), width) + std::string(kFlagHelpGap) + flag.help + "\n";
    }
    return section;
}

// Unlike the command list, this one shows and measures full paths instead of bare names.
std::string HelpTopicsSection(const Command& command) {
    std::size_t width = ColumnWidth(command, [](const Command& c) { return c.Path().size(); });
    std::string lines;
    for (const Command* child : ChildrenByName(command)) {
        if (!child->HelpTopic()) continue;
        lines += "  " + PaddedTo(child->Path(), width) + " " +
                 std::string(child->Record().shortDesc) + "\n";
    }
    return lines.empty() ? "" : "Additional help topics:\n" + lines;
}

std::string MoreInformationLine(const Command& command) {
    if (!HasListedChildren(command)) return "";
    return "Use \"" + command.Path() +
           " [command] --help\" for more information about a command.\n";
}

}  // namespace

std::string UsageBlock(const Command& command) {
    // The array order is the order on the page.
    const std::string sections[] = {
        UsageSection(command),
        AvailableCommandsSection(command),
        FlagSection("Flags", LocalFlags(command)),
        FlagSection("Global Flags", InheritedFlags(command)),
        HelpTopicsSection(command),
        MoreInformationLine(command),
    };
    std::string block;
    for (const std::string& section : sections) {
        if (section.empty()) continue;
        // Sections end with a newline, so one more between two of them makes a blank line, with
        // none before the first or after the last.
        if (!block.empty()) block += "\n";
        block += section;
    }
    return block;
}

std::vector<const Command*> ChildrenByName(const Command& command) {
    std::vector<const Command*> children;
    for (const auto& child : command.Children()) children.push_back(child.get());
    // The sort compares bytes, so upper-case names come before lower-case ones, and equal names
    // keep the order they were added in. The pointers are borrowed from the command and are valid
    // only while its children exist.
    std::stable_sort(children.begin(), children.end(),
                     [](const Command* a, const Command* b) { return a->Name() < b->Name(); });
    return children;
}

// A runnable command with listed children gets two lines, and one with neither gets none, in which
// case the manual page falls back to the bare path.
std::vector<std::string> UsageLines(const Command& command) {
    std::vector<std::string> lines;
    if (command.Runnable()) lines.push_back(UseLine(command));
    if (HasListedChildren(command)) lines.push_back(command.Path() + " [command]");
    return lines;
}

std::string Description(const Command& command) {
    const CommandRecord& record = command.Record();
    // The long text wins whenever it is not empty; the short one only stands in for it.
    return Trimmed(record.longDesc.empty() ? record.shortDesc : record.longDesc);
}

std::string DescriptionAndUsage(const Command& command) {
    const CommandRecord& record = command.Record();
    const bool described = !record.longDesc.empty() || !record.shortDesc.empty();
    std::string body = described ? Description(command) + "\n\n" : "";
    // This counts unlisted children as well, so a command that has nothing but help topics below
    // it still shows its block. A command that is not runnable and has no children shows its
    // description alone.
    if (command.Runnable() || !command.Children().empty()) body += UsageBlock(command);
    return body;
}

std::string HelpPage(const Command& command) {
    HelpLayout layout = command.EffectiveHelpLayout();
    return layout ? layout(command) : DescriptionAndUsage(command);
}

}  // namespace tuvo::cli
