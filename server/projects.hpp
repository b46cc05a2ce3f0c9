/*
 * Declares the queries on an account's projects and on the settings stored for a project. Projects
 * are addressed by account id and name, settings by project id and setting name.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tuvo::server {

// A forward declaration is enough, because the functions below take the connection by reference;
// code that uses one needs its full definition.
class Connection;

struct ProjectInfo {
    std::string name;
    std::int64_t created = 0;
};

std::int64_t CountProjects(Connection& db, std::int64_t account_id);
// Oldest first.
std::vector<ProjectInfo> ListProjects(Connection& db, std::int64_t account_id);
std::optional<std::int64_t> FindProject(Connection& db, std::int64_t account_id,
                                        std::string_view name);
void InsertProject(Connection& db, std::int64_t account_id, const ProjectInfo& project);
bool DeleteProject(Connection& db, std::int64_t account_id, std::string_view name);

// The values a project has changed from the defaults, by setting name.
std::map<std::string, std::string> StoredSettings(Connection& db, std::int64_t project_id);
void StoreSetting(Connection& db, std::int64_t project_id, std::string_view name,
                  std::string_view value);

}  // namespace tuvo::server
