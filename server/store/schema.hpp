#pragma once

namespace tuvo::server {

class DbSession;

// Brings the database up to the current schema; the version lives in PRAGMA user_version.
void Migrate(DbSession& connection);

}  // namespace tuvo::server
