#include "cmd/projects_list.hpp"

#include "cmd/local_time.hpp"
#include "platform/core/io.hpp"
#include "platform/core/kept_until_exit.hpp"
#include "platform/text/printable.hpp"
#include "platform/text/table.hpp"

namespace tuvo {
namespace {

void ListHandler(const cli::Args&) {
    printProjectList(KeptUntilExit(Project_List()));
}

// ProjectListTable's text, given to `sink` in pieces.
void WriteProjectListTable(const ProjectList& projects, const TableSink& sink) {
    LocalDates dates;
    const auto cellsOf = [&](std::size_t row, std::vector<std::string>& cells) {
        cells.resize(2);
        AppendPrintable(cells[0], projects[row].Name);
        dates.Append(cells[1], projects[row].Created);
    };
    sink("\n");
    WriteTable({"Name", "Created"}, projects.size(), cellsOf, sink);
    sink("\n");
}

}  // namespace

const cli::CommandRecord projectsListCmd{"list", "Lists all available projects",
                                         "Lists all available projects", ListHandler};

std::string ProjectListTable(const ProjectList& projects) {
    std::string table;
    WriteProjectListTable(projects, [&](std::string_view piece) { table += piece; });
    return table;
}

void printProjectList(const ProjectList& projects) {
    WriteProjectListTable(projects, [](std::string_view piece) { out() << piece; });
}

}  // namespace tuvo
