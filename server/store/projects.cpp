/*
 * Stores the projects of an account and the settings changed in them. Project statements carry the
 * account id, but the settings functions take a bare project id, so a caller gets that id from
 * FindProject first, which proves that the account owns the project.
 */
#include "server/store/projects.hpp"

#include "server/store/sqlite.hpp"

namespace tuvo::server {

std::int64_t CountProjects(DbSession& db, std::int64_t account_id) {
    Rows rows = db.Query("SELECT COUNT(*) FROM projects WHERE company_id = ?", account_id);
    rows.Next();
    return rows.Int(0);
}

void ForEachProject(DbSession& db, std::int64_t account_id,
                    const std::function<void(const ProjectRow&)>& visit) {
    // The id settles the order of projects with equal creation times.
    Rows rows = db.Query(
        "SELECT name, created FROM projects WHERE company_id = ? ORDER BY created, id", account_id);
    while (rows.Next()) visit({rows.View(0), rows.Int(1)});
}

std::optional<std::int64_t> FindProject(DbSession& db, std::int64_t account_id,
                                        std::string_view name) {
    Rows rows =
        db.Query("SELECT id FROM projects WHERE company_id = ? AND name = ?", account_id, name);
    // A project of another account looks the same as one that does not exist.
    if (!rows.Next()) return std::nullopt;
    return rows.Int(0);
}

void InsertProject(DbSession& db, std::int64_t account_id, const ProjectInfo& project) {
    // The table's UNIQUE (company_id, name) refuses a second project of that name in the account.
    db.Execute("INSERT INTO projects (company_id, name, created) VALUES (?, ?, ?)", account_id,
               project.name, project.created);
}

bool DeleteProject(DbSession& db, std::int64_t account_id, std::string_view name) {
    // The project's settings go with it through ON DELETE CASCADE.
    return db.Execute("DELETE FROM projects WHERE company_id = ? AND name = ?", account_id, name) ==
           1;
}

std::map<std::string, std::string> StoredSettings(DbSession& db, std::int64_t project_id) {
    std::map<std::string, std::string> values;
    Rows rows =
        db.Query("SELECT name, value FROM project_settings WHERE project_id = ?", project_id);
    while (rows.Next()) values.emplace(rows.Text(0), rows.Text(1));
    return values;
}

void StoreSetting(DbSession& db, std::int64_t project_id, std::string_view name,
                  std::string_view value) {
    // The first change of a setting inserts a row and later ones overwrite it. Name and value are
    // not checked against the catalogue here.
    db.Execute(
        "INSERT INTO project_settings (project_id, name, value) VALUES (?, ?, ?) "
        "ON CONFLICT (project_id, name) DO UPDATE SET value = excluded.value",
        project_id, name, value);
}

}  // namespace tuvo::server
