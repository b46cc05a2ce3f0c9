/*
 * Prints the catalogue of project settings, which is fetched without naming a project.
 * CatalogueReport joins the text of the single entries, and print_setting writes one entry by
 * itself.
 */
#include "cmd/projects_settings_describe.hpp"

#include "platform/core/io.hpp"
#include "platform/text/printable.hpp"
#include "presentation/output.hpp"

namespace tuvo {
namespace {

void DescribeHandler(const cli::Args&) {
    out() << CatalogueReport(Project_Settings_Describe());
}

}  // namespace

const cli::CommandRecord projectsSettingsDescribeCmd{"describe", "Describe settings",
                                                     "Describe settings", DescribeHandler};

std::string SettingEntryText(const std::string& name, const SettingStruct& details) {
    std::string text = TitleText(Printable(name) + (details.ReadOnly ? " *READ ONLY*" : "")) +
                       " Type:    " + Highlight(Printable(details.Type)) + "\n";
    // A read-only setting can't be given a value, so its default is left out.
    if (!details.ReadOnly) text += " Default: " + Highlight(Printable(details.Default)) + "\n";
    // Only the description keeps its line feeds; name, type and default go through Printable
    // without that option.
    return text + "\n" + ParagraphText(Printable(details.Description, LineFeeds::Keep));
}

void print_setting(const std::string& name, const SettingStruct& details) {
    out() << SettingEntryText(name, details);
}

std::string CatalogueReport(const SettingsCatalogue& catalogue) {
    // std::map keeps its names in ascending byte order.
    std::string report;
    for (const auto& [name, details] : catalogue) report += SettingEntryText(name, details);
    return report;
}

}  // namespace tuvo
