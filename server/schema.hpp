#pragma once

namespace tuvo::server {

class Connection;

// Brings the database up to the current schema; the version lives in PRAGMA user_version.
void Migrate(Connection& connection);

}  // namespace tuvo::server
