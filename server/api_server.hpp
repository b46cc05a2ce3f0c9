#pragma once

#include <httplib.h>

#include "router.hpp"
#include "service.hpp"

namespace tuvo::server {

inline constexpr std::string_view kApiRoot = "/v1";

// Puts the API on an httplib server: every method and path goes through one dispatcher, so
// replies are always JSON, and every request gets one log line.
class ApiServer {
  public:
    explicit ApiServer(ServiceContext& context);
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

    void Install(httplib::Server& server);

  private:
    void Handle(const httplib::Request& request, httplib::Response& response);
    nlohmann::json Dispatch(const httplib::Request& request);
    void Log(const httplib::Request& request, const httplib::Response& response) const;

    ServiceContext& context_;
    Router router_;
};

}  // namespace tuvo::server
