/*
 * Deletes a project after a typed confirmation. The name comes from the first argument or a
 * prompt, and each early return before Project_Delete leaves the project alone: no name, no
 * answer, or an answer that differs from the sentence shown.
 */
#include "cmd/projects_delete.hpp"

#include <optional>
#include <string>

#include "api/projects.hpp"
#include "platform/core/io.hpp"
#include "platform/term/progress.hpp"
#include "platform/term/prompt.hpp"
#include "presentation/output.hpp"

namespace tuvo {
namespace {

// An empty argument is treated like a missing one and leads to the prompt; the result is empty
// when the prompt yields no value.
std::optional<std::string> ProjectToDelete(const cli::Args& args) {
    if (!args.empty() && !args.front().empty()) return args.front();
    return prompter().Line("Project to delete: ", true).value;
}

// Deleting cannot be undone, so the user has to type back a sentence naming the project.
void DeleteHandler(const cli::Args& args) {
    std::optional<std::string> name = ProjectToDelete(args);
    if (!name) return;
    Error(
        "We need to be very sure you want to delete this project.\n"
        "There is no coming back from this");
    PrintLine("To permanently delete the project type this exactly at the prompt:");
    // For the project "demo" the sentence is "DELETE demo PERMANENTLY".
    const std::string delString = "DELETE " + *name + " PERMANENTLY";
    PrintLine(Highlight(delString));
    PromptAnswer typed = prompter().Line(" >> ", true);
    if (!typed.ok()) return;
    // The match is exact, including case and blanks, so "delete demo permanently" deletes nothing.
    if (*typed.value != delString) {
        PrintLine("You didn't enter the string exactly so we're not going to delete it");
        return;
    }
    Project_Delete(*name);
    out() << std::string(indicator_blanks::kDeletedNotice, ' ') << "\n"
          << "Project successfully deleted\n\n";
}

}  // namespace

const cli::CommandRecord projectDeleteCmd{
    "delete [project to delete]", "Deletes a project",
    "Irreversibly delete a project.\n\nThat bares mentioning again:\n\n"
    "*Irreversibly delete a project**\n",
    DeleteHandler};

}  // namespace tuvo
