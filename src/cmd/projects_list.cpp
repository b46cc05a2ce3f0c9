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
    LocalCalendarReader zone;
    const auto cellsOf = [&](std::size_t row, std::vector<std::string>& cells) {
        cells.resize(2);
        AppendPrintable(cells[0], projects[row].Name);
        AppendLocalDate(cells[1], projects[row].Created, zone);
    };
    return "\n" + RenderTable({"Name", "Created"}, projects.size(), cellsOf) + "\n";
}

void printProjectList(const ProjectList& keys) {
    out() << ProjectListTable(keys);
}

}  // namespace tuvo
