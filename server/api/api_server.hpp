#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "server/api/router.hpp"
#include "server/api/service.hpp"
#include "server/front/http_request.hpp"

namespace tuvo::server {

inline constexpr std::string_view kApiRoot = "/v1";

// The API over whole requests from the front: every method and path goes through one
// dispatcher, replies are always JSON, and every request gets one log line.
class ApiServer {
  public:
    explicit ApiServer(ServiceContext& context);
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

    HttpReply Serve(const HttpRequest& request) const;
    // For a request refused unserved: logs it and gives the JSON reply body.
    std::string Refuse(std::string_view method, std::string_view target, int status,
                       std::chrono::steady_clock::duration elapsed) const;

  private:
    std::string Dispatch(const HttpRequest& request) const;
    void LogRequest(std::string_view method, std::string_view target, int status,
                    const std::string& elapsed, std::string_view credentials) const;

    ServiceContext& context_;
    Router router_;
};

}  // namespace tuvo::server
