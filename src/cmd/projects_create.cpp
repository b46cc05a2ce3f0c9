/*
 * Creates a project from the first argument or from a name typed at a prompt. The handler lowers
 * the name, sends it to the API and, on success, prints a report built from the same name, not
 * from the API's answer.
 */
#include "cmd/projects_create.hpp"

#include "api/projects.hpp"
#include "build_facts/endpoint.hpp"
#include "platform/core/io.hpp"
#include "platform/term/prompt.hpp"
#include "platform/text/case.hpp"
#include "platform/text/printable.hpp"
#include "presentation/output.hpp"

namespace tuvo {
namespace {

void CreateHandler(const cli::Args& args) {
    std::string name;
    if (!args.empty()) {
        name = args.front();
    } else {
        PromptAnswer answer = prompter().Line("Project name: ", true);
        if (!answer.ok()) return;
        name = *answer.value;
    }
    // Lowering comes before both uses, so "MyApp" is created as "myapp" and the report shows that
    // name.
    name = ToLower(name);
    ApiResult result = Project_Create(name);
    // The report below claims success, so it relies on ErrorDie not returning here.
    if (!result.Success) ErrorDie("Could not create project. " + result.Message);
    out() << ProjectDetailsReport(name);
}

}  // namespace

const cli::CommandRecord projectsCreateCmd{"create [name of the project]", "Creates a new project",
                                           "Creates a new project", CreateHandler};

std::string ProjectDetailsReport(const std::string& name) {
    const std::string shown = Printable(name);
    // The name follows home_site_url directly, so that constant has to end with any separator the
    // address needs.
    return TitleText("Project details") + "Name: " + Highlight(shown) + "\n" +
           "Url:  " + Highlight(std::string(home_site_url) + shown) + "\n\n" +
           ParagraphText("You can manage your project settings via the cli or head to " +
                         Highlight(account_settings_url) +
                         " and login using your company login credentials. You can also learn "
                         "more about how to embed this project by perusing the client docs "
                         "here: " +
                         Highlight(client_docs_url) + ".");
}

}  // namespace tuvo
