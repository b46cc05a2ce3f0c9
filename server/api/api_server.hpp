#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <string_view>

#include "server/api/router.hpp"
#include "server/api/service.hpp"

namespace tuvo::server {

inline constexpr std::string_view kApiRoot = "/v1";

// httplib's parsing, routing and reply writing without its sockets: the connection front reads
// each request whole and hands it over in a stream.
class RequestProcessor : public httplib::Server {
  public:
    void Serve(httplib::Stream& stream, bool last, bool& closed) {
        process_request(stream, last, closed, nullptr);
    }
};

// Puts the API on an httplib server: every method and path goes through one dispatcher, so
// replies are always JSON, and every request gets one log line.
class ApiServer {
  public:
    explicit ApiServer(ServiceContext& context);
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

    void Install(httplib::Server& server);
    // For a request refused before it was read whole: logs it and gives the JSON reply body.
    std::string Refuse(std::string_view method, std::string_view target, int status,
                       std::chrono::steady_clock::duration elapsed) const;

  private:
    void Handle(const httplib::Request& request, httplib::Response& response);
    nlohmann::json Dispatch(const httplib::Request& request);
    void Log(const httplib::Request& request, const httplib::Response& response) const;
    void LogRequest(std::string_view method, std::string_view target, int status,
                    const std::string& elapsed, std::string_view credentials) const;

    ServiceContext& context_;
    Router router_;
};

}  // namespace tuvo::server
