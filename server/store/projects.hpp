#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tuvo::server {

class DbSession;

struct ProjectInfo {
    std::string name;
    std::int64_t created = 0;
};

std::int64_t CountProjects(DbSession& db, std::int64_t account_id);
// Oldest first.
std::vector<ProjectInfo> ListProjects(DbSession& db, std::int64_t account_id);
std::optional<std::int64_t> FindProject(DbSession& db, std::int64_t account_id,
                                        std::string_view name);
void InsertProject(DbSession& db, std::int64_t account_id, const ProjectInfo& project);
bool DeleteProject(DbSession& db, std::int64_t account_id, std::string_view name);

// The values a project has changed from the defaults, by setting name.
std::map<std::string, std::string> StoredSettings(DbSession& db, std::int64_t project_id);
void StoreSetting(DbSession& db, std::int64_t project_id, std::string_view name,
                  std::string_view value);

}  // namespace tuvo::server
