/*
 * Formats project settings as a title followed by aligned name and value lines. The text builders
 * return strings and the print functions only write them, so a single setting and the full report
 * share the same line layout.
 */
#include "cmd/projects_settings_report.hpp"

#include "platform/core/io.hpp"
#include "platform/text/printable.hpp"
#include "presentation/output.hpp"

namespace tuvo {

namespace {

// Characters (code points) of a UTF-8 text: every byte but the continuation bytes starts one.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    // The top two bits of a continuation byte are 10. "é" is C3 A9: C3 masks to C0 and counts, A9
    // masks to 80 and does not, which gives one character.
    for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
    return count;
}

}  // namespace

std::string ProjectSettingLine(const std::string& name, const std::string& value) {
    constexpr std::size_t fieldWidth = 20;
    // The colon belongs to the padded field: "theme:" has 6 characters and gets 14 blanks.
    std::string field = Printable(name) + ":";
    const std::size_t characters = CharacterCount(field);
    // Without this test the unsigned subtraction would wrap around for a name longer than the
    // field.
    if (characters < fieldWidth) field.append(fieldWidth - characters, ' ');
    return field + " " + Highlight(Printable(value)) + "\n";
}

void print_project_setting(const std::string& name, const std::string& value) {
    out() << ProjectSettingLine(name, value);
}

std::string ProjectSettingsTitle(const std::string& project) {
    return TitleText(Printable(project) + " settings");
}

std::string AllProjectSettingsReport(const std::string& project, const ProjectSettings& settings) {
    // std::map keeps its names in ascending byte order.
    std::string report = ProjectSettingsTitle(project);
    for (const auto& [name, value] : settings) report += ProjectSettingLine(name, value);
    return report + "\n";
}

void print_all_project_settings(const std::string& project, const ProjectSettings& settings) {
    out() << AllProjectSettingsReport(project, settings);
}

}  // namespace tuvo
