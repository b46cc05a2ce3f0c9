#include "api/projects.hpp"

#include "api/reply_reader.hpp"
#include "platform/settings/settings.hpp"
#include "presentation/output.hpp"

namespace tuvo {
namespace {

std::string ProjectsPath() {
    return "/" + PathSegment(settings().Get("company")) + "/projects";
}

}  // namespace

// With the company "acme", the project "my app" gives "/acme/projects/my%20app".
std::string ProjectPath(const std::string& project) {
    return ProjectsPath() + "/" + PathSegment(project);
}

ApiResult Project_Create(const std::string& project) {
    // The name travels in the path, so the body has no members.
    return DoPostBody(ProjectPath(project), JsonTree::NewObject());
}

ProjectList Project_List() {
    ApiResult result = DoGet(ProjectsPath());
    if (!result.Success) ErrorDie(result.Message);
    return ConvertOrDie([&] {
        ProjectList list;
        const auto read = [&](const ReplyReader& record) {
            ProjectStruct project;
            project.Name = record.Text("name");
            project.Created = record.Integer("created");
            list.push_back(std::move(project));
        };
        const ReplyReader projects = ReplyReader(result.Data).Member("projects");
        list.reserve(projects.RecordRoom(sizeof(ProjectStruct)));
        projects.ForEachRecord({"name", "created"}, read);
        return list;
    });
}

void Project_Delete(const std::string& project) {
    ApiResult result = DoDelete(ProjectPath(project));
    if (!result.Success) ErrorDie(result.Message);
}

}  // namespace tuvo
