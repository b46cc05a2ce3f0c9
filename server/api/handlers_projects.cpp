// Project routes.
#include "server/api/handlers.hpp"
#include "server/api/json_list_writer.hpp"
#include "server/store/api_error.hpp"
#include "server/store/names.hpp"
#include "server/store/projects.hpp"

namespace tuvo::server {

using nlohmann::json;

json HandleCreateProject(const Call& call) {
    const Account& account = call.Caller();
    const std::string& name = call.params.Get("project");
    if (!IsValidProjectName(name)) throw ApiError(400, std::string(kProjectNameRule));
    // One value serves both the insert and the reply, so the creation time reported is the one
    // handed to the store.
    const ProjectInfo project{name, call.now};
    // Checked and written under the write lock, so racing creates cannot pass the limit.
    WriteTransaction transaction(call.db);
    // This comes before the limit check, so an account at its limit that repeats an existing name
    // gets 409 and not 403.
    if (FindProject(call.db, account.id, name)) {
        throw ApiError(409, "A project named " + name + " already exists");
    }
    // With a plan of 3 projects, a count of 2 admits the third and a count of 3 refuses the next.
    if (CountProjects(call.db, account.id) >= account.plan->projects) {
        throw ApiError(403, "Project limit reached: the " + std::string(account.plan->name) +
                                " plan allows " + std::to_string(account.plan->projects) +
                                " projects");
    }
    InsertProject(call.db, account.id, project);
    transaction.Commit();
    return {{"name", project.name}, {"created", project.created}};
}

std::string HandleListProjects(const Call& call) {
    JsonListWriter reply("projects");
    // The callback writes into the reply while the rows are being read, so no list of projects is
    // held in memory.
    ForEachProject(call.db, call.Caller().id, [&reply](const ProjectRow& project) {
        reply.Row().Text("name", project.name).Number("created", project.created);
    });
    return std::move(reply).Finish();
}

json HandleDeleteProject(const Call& call) {
    const std::string& name = call.params.Get("project");
    WriteTransaction transaction(call.db);
    // The lookup is bound to the caller's account, and a miss leaves before Commit.
    if (!DeleteProject(call.db, call.Caller().id, name)) {
        throw ApiError(404, "No such project: " + name);
    }
    transaction.Commit();
    return json::object();
}

}  // namespace tuvo::server
