#include "platform/cli/manual.hpp"

#include <cctype>

#include "platform/cli/flags.hpp"
#include "platform/cli/usage.hpp"

namespace tuvo::cli {
namespace {

// Text that roff prints as it stands: a backslash is written \e, and a hyphen \- so that names
// and flags copy out of the page as they are typed.
std::string Escaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '\\') {
            escaped += "\\e";
        } else if (c == '-') {
            escaped += "\\-";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string Bold(std::string_view text) {
    return "\\fB" + Escaped(text) + "\\fR";
}

// Input lines no longer than man page checkers accept.
constexpr std::size_t kInputLineBytes = 80;

// Running text as input lines broken at blanks (roff fills them again). A line that starts with
// "." or "'" would be read as a request, so it starts with the zero-width \& instead.
std::string TextLines(std::string_view text) {
    std::string roff, line;
    auto flush = [&] {
        if (line.starts_with('.') || line.starts_with('\'')) line.insert(0, "\\&");
        roff += line + "\n";
        line.clear();
    };
    while (!text.empty()) {
        const std::size_t end = text.find(' ');
        const std::string word = Escaped(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > kInputLineBytes) flush();
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) flush();
    return roff;
}

std::string_view Stripped(std::string_view line) {
    constexpr std::string_view kBlanks = " \t\v\f\r";
    const std::size_t first = line.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
}

// Filled text: the lines of the text without their surrounding blanks (a leading blank would
// break the line), and a new paragraph with the request `paragraph` for empty lines.
std::string Paragraphs(std::string_view text, std::string_view paragraph) {
    std::string roff;
    bool newParagraph = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Stripped(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty()) {
            newParagraph = !roff.empty();
            continue;
        }
        if (newParagraph) roff += std::string(paragraph) + "\n";
        newParagraph = false;
        roff += TextLines(line);
    }
    return roff;
}

// A usage line, which starts with the command path, with the path in bold.
std::string UsageMarkup(const Command& command, std::string_view line) {
    const std::string path = command.Path();
    return Bold(path) + Escaped(line.substr(path.size()));
}

std::string FlagMarkup(const FlagSpec& flag, std::string_view between) {
    std::string markup;
    if (flag.shorthand != 0) {
        markup += Bold(std::string("-") + flag.shorthand) + std::string(between);
    }
    markup += Bold("--" + std::string(flag.name));
    if (flag.text != nullptr) markup += " \\fIstring\\fR";
    return markup;
}

std::string Header(const Command& root, const ManualPage& page) {
    std::string title(root.Name());
    for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ".TH " + Escaped(title) + " 1 " + std::string(page.date) + " \"" + Escaped(root.Name()) +
           " " + std::string(page.version) + "\" \"User Commands\"\n";
}

std::string NameSection(const Command& root) {
    return ".SH NAME\n" + Escaped(root.Name()) + " \\- " + Escaped(root.Record().shortDesc) + "\n";
}

std::string SynopsisSection(const Command& root) {
    std::string flags;
    for (const FlagSpec& flag : LocalFlags(root)) flags += " [" + FlagMarkup(flag, "|") + "]";
    std::vector<std::string> lines = UsageLines(root);
    if (lines.empty()) lines.push_back(root.Path());
    std::string roff = ".SH SYNOPSIS\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) roff += ".br\n";
        roff += UsageMarkup(root, lines[i]) + flags + "\n";
    }
    return roff;
}

std::string DescriptionSection(const Command& root, const ManualPage& page) {
    std::string roff = ".SH DESCRIPTION\n" + Paragraphs(Description(root), ".PP");
    if (!page.description.empty()) roff += ".PP\n" + Paragraphs(page.description, ".PP");
    return roff;
}

void AppendCommands(const Command& command, std::string& roff) {
    for (const Command* child : ChildrenByName(command)) {
        std::vector<std::string> lines = UsageLines(*child);
        if (lines.empty()) lines.push_back(child->Path());
        // Every usage line tags the description; the second and later ones with .TQ.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            roff += (i == 0 ? ".TP\n" : ".TQ\n") + UsageMarkup(*child, lines[i]) + "\n";
        }
        roff += Paragraphs(Description(*child), ".IP");
        AppendCommands(*child, roff);
    }
}

std::string CommandsSection(const Command& root) {
    std::string roff;
    AppendCommands(root, roff);
    return roff.empty() ? "" : ".SH COMMANDS\n" + roff;
}

std::string OptionsSection(const Command& root) {
    std::string roff =
        ".SH OPTIONS\n"
        "Every command takes these flags, before or after its words. With \\fB\\-h\\fR or\n"
        "\\fB\\-\\-help\\fR a command shows its help page instead of running.\n";
    for (const FlagSpec& flag : LocalFlags(root)) {
        roff += ".TP\n" + FlagMarkup(flag, ", ") + "\n" + Paragraphs(flag.help, ".IP");
    }
    return roff;
}

std::string PageSection(const ManualSection& section) {
    std::string roff = ".SH " + Escaped(section.heading) + "\n" + Paragraphs(section.text, ".PP");
    for (const ManualEntry& entry : section.entries) {
        roff += ".TP\n" + Bold(entry.term) + "\n" + Paragraphs(entry.text, ".IP");
    }
    return roff;
}

}  // namespace

std::string ManPage(const Command& root, const ManualPage& page) {
    std::string roff = Header(root, page) + NameSection(root) + SynopsisSection(root) +
                       DescriptionSection(root, page) + CommandsSection(root) +
                       OptionsSection(root);
    for (const ManualSection& section : page.sections) roff += PageSection(section);
    return roff;
}

}  // namespace tuvo::cli
