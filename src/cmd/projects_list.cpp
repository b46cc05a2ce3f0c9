#include "cmd/projects_list.hpp"

#include "cmd/local_time.hpp"
#include "platform/core/io.hpp"
#include "platform/text/printable.hpp"
#include "platform/text/table.hpp"

namespace tuvo {
namespace {

void ListHandler(const cli::Args&) {
    printProjectList(Project_List());
}

}  // namespace

const cli::CommandRecord projectsListCmd{"list", "Lists all available projects",
                                         "Lists all available projects", ListHandler};

std::string ProjectListTable(const ProjectList& projects) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(projects.size());
    for (const ProjectStruct& project : projects) {
        rows.push_back({Printable(project.Name), LocalDate(project.Created)});
    }
    return "\n" + RenderTable({"Name", "Created"}, rows) + "\n";
}

void printProjectList(const ProjectList& keys) {
    out() << ProjectListTable(keys);
}

}  // namespace tuvo
