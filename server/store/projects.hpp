#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tuvo::server {

class DbSession;

struct ProjectInfo {
    std::string name;
    std::int64_t created = 0;
};

// One project as a listing reads it; the name lives until the visit returns.
struct ProjectRow {
    std::string_view name;
    std::int64_t created = 0;
};

std::int64_t CountProjects(DbSession& db, std::int64_t account_id);
// Oldest first, one row at a time.
void ForEachProject(DbSession& db, std::int64_t account_id,
                    const std::function<void(const ProjectRow&)>& visit);
std::optional<std::int64_t> FindProject(DbSession& db, std::int64_t account_id,
                                        std::string_view name);
void InsertProject(DbSession& db, std::int64_t account_id, const ProjectInfo& project);
bool DeleteProject(DbSession& db, std::int64_t account_id, std::string_view name);

// The values a project has changed from the defaults, by setting name.
std::map<std::string, std::string> StoredSettings(DbSession& db, std::int64_t project_id);
void StoreSetting(DbSession& db, std::int64_t project_id, std::string_view name,
                  std::string_view value);

}  // namespace tuvo::server
