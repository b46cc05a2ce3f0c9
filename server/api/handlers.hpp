/*
 * Declares the route handlers, each taking the Call of one request and returning the reply body.
 * The key and project listings return finished JSON text, since they are written row by row; the
 * others return a JSON value.
 */
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/api/service.hpp"

namespace tuvo::server {

// Account and sign-in.
nlohmann::json HandlePing(const Call& call);
nlohmann::json HandleStatus(const Call& call);
nlohmann::json HandleLogin(const Call& call);
nlohmann::json HandleResetRequest(const Call& call);
nlohmann::json HandleResetComplete(const Call& call);

// Sign-up.
nlohmann::json HandleCheckSignupCode(const Call& call);
nlohmann::json HandleSignup(const Call& call);

// API keys.
nlohmann::json HandleCreateKey(const Call& call);
std::string HandleListKeys(const Call& call);
nlohmann::json HandleDeleteKey(const Call& call);

// Projects.
nlohmann::json HandleCreateProject(const Call& call);
std::string HandleListProjects(const Call& call);
nlohmann::json HandleDeleteProject(const Call& call);

// Project settings.
nlohmann::json HandleDescribeSettings(const Call& call);
nlohmann::json HandleGetSettings(const Call& call);
// Replies with the values of the whole catalogue, not just the changed ones.
nlohmann::json HandleChangeSettings(const Call& call);

}  // namespace tuvo::server
